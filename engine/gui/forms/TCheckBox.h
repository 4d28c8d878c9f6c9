#pragma once

#include "engine/gui/framework/TControl.h"

class QAbstractButton;

namespace mb {

// A check box (QCheckBox) or radio button (QRadioButton); OnChange follows
// every change of IsChecked after creation, by the user or the script.
// Radio buttons with a GroupName exclude each other across their form;
// without one, those of one parent do.
class TCheckBox : public TTextControl {
public:
    TCheckBox();
    QAbstractButton& button() const;
    QString Text() const override;
    void SetText(const QString& text) override;
    bool IsChecked() const;
    void SetIsChecked(bool checked);

protected:
    explicit TCheckBox(QAbstractButton* button);
    virtual void toggled(bool on);
};

class TRadioButton : public TCheckBox {
public:
    TRadioButton();
    QString GroupName() const { return group_; }
    void SetGroupName(const QString& group);

protected:
    void toggled(bool on) override;

private:
    QString group_;
};

// A group box: a QGroupBox whose title is the text.
class TGroupBox : public TTextControl {
public:
    TGroupBox();
    QString Text() const override;
    void SetText(const QString& text) override;
};

} // namespace mb
