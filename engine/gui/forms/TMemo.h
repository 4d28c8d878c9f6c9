#pragma once

#include "engine/gui/framework/TControl.h"
#include "engine/modules/core/TStrings.h"

#include <memory>

class QPlainTextEdit;

namespace mb {

class TLiveStrings;

// A text of several lines: a QPlainTextEdit. Lines is the text line by line
// and live: what the script does to it shows at once, what the user types
// is in it. OnChangeTracking follows every change; OnChange comes when the
// user leaves the memo after changing it, and when the script changes it.
class TMemo : public TTextControl {
public:
    TMemo();
    ~TMemo() override;
    QPlainTextEdit& editor() const;

    QString Text() const override;
    void SetText(const QString& text) override;
    TLiveStrings& Lines() const { return *lines_; }
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void GoToTextEnd();
    void GoToTextBegin();
    void GotoLineEnd();
    void GoToLineBegin();

protected:
    void applyText() override;

private:
    void edited();
    // Shows the script's change of Lines: a line that came, went or changed
    // changes its own paragraph; other changes set the whole text.
    void linesChanged(TStrings::LineChange change, int index);
    // False for a change it leaves to the whole text.
    bool showLine(TStrings::LineChange change, int index);
    void leave();

    std::unique_ptr<TLiveStrings> lines_;
    bool showing_ = false; // the script's change is being shown
    bool userChanged_ = false;
};

} // namespace mb
