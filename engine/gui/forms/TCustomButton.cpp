#include "engine/gui/forms/TCustomButton.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/forms/TForm.h"

#include <QPushButton>
#include <QToolButton>

namespace mb {

// The walk starts at the parent, not at the object itself, so a form passed in yields the form
// holding it, if any; nullptr yields nullptr.
TCommonCustomForm* formOf(const TFmxObject* object) {
    for (TFmxObject* o = object != nullptr ? object->Parent() : nullptr; o != nullptr; o = o->Parent())
        if (auto* form = dynamic_cast<TCommonCustomForm*>(o))
            return form;
    return nullptr;
}

TCustomButton::TCustomButton() : TCustomButton(new QPushButton) {}

TCustomButton::TCustomButton(QAbstractButton* b) : TTextControl(b) {
    setDefaultSize(80, 22);
    // Without autoDefault, Qt does not make a push button the default just because it has focus;
    // only SetDefault does.
    if (auto* push = qobject_cast<QPushButton*>(b))
        push->setAutoDefault(false);
    // Both lambdas have the widget as context, so they stop when it goes.
    QObject::connect(b, &QAbstractButton::clicked, b, [this] { clicked(); });
    QObject::connect(b, &QAbstractButton::toggled, b, [this](bool on) { toggled(on); });
    applyText();
}

QAbstractButton& TCustomButton::button() const {
    return *static_cast<QAbstractButton*>(widget());
}

QString TCustomButton::Text() const {
    return button().text();
}

void TCustomButton::SetText(const QString& text) {
    button().setText(text);
}

void TCustomButton::applyText() {
    TTextControl::applyText();
}

void TCustomButton::SetDefault(bool d) {
    default_ = d;
    // Tool buttons keep only the flag; the form's clickButton reads it for Enter.
    if (auto* push = qobject_cast<QPushButton*>(&button()))
        push->setDefault(d);
}

bool TCustomButton::StaysPressed() const {
    return button().isCheckable();
}

void TCustomButton::SetStaysPressed(bool stays) {
    button().setCheckable(stays);
}

bool TCustomButton::IsPressed() const {
    return button().isChecked();
}

void TCustomButton::SetIsPressed(bool pressed) {
    // Qt ignores setChecked on a button that is not checkable, so pressing a button from the
    // script also makes it StaysPressed.
    if (!button().isCheckable())
        button().setCheckable(true);
    button().setChecked(pressed);
}

// Only stored; toggled does the exclusion when a button is pressed.
void TCustomButton::SetGroupName(const QString& group) {
    group_ = group;
}

void TCustomButton::clicked() {
    // One busy span covers both setting the form's result and running OnClick.
    TFmxObject::Busy busy(this, TFmxObject::Busy::Event);
    // The form's result is set before OnClick runs, so the handler can already read it.
    if (ModalResult != 0)
        if (TCommonCustomForm* form = formOf(this))
            form->SetModalResult(ModalResult);
    fireFromSignal(*this, "OnClick");
}

void TCustomButton::toggled(bool on) {
    // Releasing does nothing, and neither does a button with no GroupName.
    if (!on || group_.isEmpty())
        return;
    TCommonCustomForm* form = formOf(this);
    if (form == nullptr)
        return;
    form->forEachControl([this](TControl& c) {
        auto* other = dynamic_cast<TCustomButton*>(&c);
        // setChecked does not emit clicked, so the others run no OnClick; their toggled gets false
        // and returns at once.
        if (other != nullptr && other != this && other->group_ == group_ && other->IsPressed())
            other->button().setChecked(false);
    });
}

TSpeedButton::TSpeedButton() : TCustomButton(new QToolButton) {
    setDefaultSize(23, 22);
}

TExpanderButton::TExpanderButton() : TCustomButton(new QToolButton) {
    // Starts pointing right, unlike the expander's own header arrow.
    static_cast<QToolButton&>(button()).setArrowType(Qt::RightArrow);
    setDefaultSize(18, 18);
}

} // namespace mb
