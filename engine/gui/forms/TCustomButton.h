#pragma once

#include "engine/gui/framework/TControl.h"

class QAbstractButton;

namespace mb {

class TCommonCustomForm;

// A button: a QPushButton (a QToolButton for speed and expander buttons).
// A click sets its form's ModalResult to the button's own, when that is not
// 0, and then runs OnClick. Enter clicks the form's Default button, Escape
// its Cancel button. A button that StaysPressed toggles; among those of one
// GroupName in a form, one at most is pressed.
class TCustomButton : public TTextControl {
public:
    TCustomButton();
    explicit TCustomButton(QAbstractButton* button);

    QAbstractButton& button() const;
    bool clicksOnItsOwn() const override { return true; }
    QString Text() const override;
    void SetText(const QString& text) override;

    int ModalResult = 0;
    bool Default() const { return default_; }
    void SetDefault(bool d);
    bool Cancel = false;
    bool StaysPressed() const;
    void SetStaysPressed(bool stays);
    bool IsPressed() const;
    void SetIsPressed(bool pressed);
    QString GroupName() const { return group_; }
    void SetGroupName(const QString& group);

protected:
    void applyText() override;

private:
    void clicked();
    void toggled(bool on);

    bool default_ = false;
    QString group_;
};

class TButton : public TCustomButton {};

class TSpeedButton : public TCustomButton {
public:
    TSpeedButton();
};

class TExpanderButton : public TCustomButton {
public:
    TExpanderButton();
};

// The form a control sits on, or nullptr.
TCommonCustomForm* formOf(const TFmxObject* object);

} // namespace mb
