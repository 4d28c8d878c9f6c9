#pragma once

#include "engine/gui/framework/TControl.h"

#include <memory>

class QLineEdit;

namespace mb {

class TBrush;

// A one-line edit: a QLineEdit. OnChangeTracking follows every change of
// the text, OnTyping each the user types; OnChange comes when the user has
// finished (Enter or leaving the edit) with another text than before, and
// when the script sets another text. FilterChar, when not empty, holds the
// only characters the user may type.
class TCustomEdit : public TTextControl {
public:
    TCustomEdit();
    ~TCustomEdit() override;
    QLineEdit& edit() const;

    QString Text() const override;
    void SetText(const QString& text) override;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool Password() const;
    void SetPassword(bool password);
    int MaxLength() const;
    void SetMaxLength(int length);
    int CaretPosition() const;
    void SetCaretPosition(int position);
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    QString FilterChar() const { return filter_; }
    void SetFilterChar(const QString& filter);
    bool Typing = false;
    TBrush& SelectionFill() const { return *selectionFill_; }
    // The x of the caret before character a.
    float GetCharX(int a) const;
    RectF ContentRect() const;

protected:
    void applyText() override;

private:
    void finished();

    QString filter_;
    QString reported_;
    std::unique_ptr<TBrush> selectionFill_;
};

class TEdit : public TCustomEdit {};

} // namespace mb
