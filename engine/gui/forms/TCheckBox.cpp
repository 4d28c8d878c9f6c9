/*
 * Wraps Qt check boxes, radio buttons and group boxes as script controls whose Text and IsChecked
 * read and write the Qt widget directly. A change of the checked state reaches the virtual
 * toggled, which fires OnChange through fireFromSignal. The radio button override first unchecks
 * every other radio button of the same GroupName on the form.
 */
#include "engine/gui/forms/TCheckBox.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/forms/TCustomButton.h"
#include "engine/gui/forms/TForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace mb {

TCheckBox::TCheckBox() : TCheckBox(new QCheckBox) {}

TCheckBox::TCheckBox(QAbstractButton* b) : TTextControl(b) {
    setDefaultSize(120, 19);
    // The lambda calls the virtual toggled only after construction has finished, so a radio
    // button's override runs. With b as the context, the connection ends with the widget.
    QObject::connect(b, &QAbstractButton::toggled, b, [this](bool on) { toggled(on); });
    applyText();
}

QAbstractButton& TCheckBox::button() const {
    return *static_cast<QAbstractButton*>(widget());
}

QString TCheckBox::Text() const {
    return button().text();
}

void TCheckBox::SetText(const QString& text) {
    button().setText(text);
}

bool TCheckBox::IsChecked() const {
    return button().isChecked();
}

void TCheckBox::SetIsChecked(bool checked) {
    button().setChecked(checked);
}

void TCheckBox::toggled(bool) {
    fireFromSignal(*this, "OnChange");
}

TRadioButton::TRadioButton() : TCheckBox(new QRadioButton) {}

// An empty name turns Qt's auto-exclusivity back on, so buttons of one parent exclude each other
// again; with a name, toggled does the exclusion.
void TRadioButton::SetGroupName(const QString& group) {
    group_ = group;
    // Grouped by name across the form, not by the parent.
    button().setAutoExclusive(group.isEmpty());
}

void TRadioButton::toggled(bool on) {
    // Held across the whole run, because unchecking the others fires their OnChange handlers
    // first.
    TFmxObject::Busy busy(this, TFmxObject::Busy::Event);
    if (on && !group_.isEmpty())
        if (TCommonCustomForm* form = formOf(this))
            form->forEachControl([this](TControl& c) {
                auto* other = dynamic_cast<TRadioButton*>(&c);
                // Only checked ones are touched. Each SetIsChecked(false) reaches that button's
                // toggled with false, which fires its OnChange and unchecks nothing, so the walk
                // does not recurse.
                if (other != nullptr && other != this && other->group_ == group_ && other->IsChecked())
                    other->SetIsChecked(false);
            });
    // Runs for unchecking as well, and after the others were unchecked.
    TCheckBox::toggled(on);
}

TGroupBox::TGroupBox() : TTextControl(new QGroupBox) {
    setDefaultSize(120, 100);
    applyText();
}

QString TGroupBox::Text() const {
    return static_cast<QGroupBox*>(widget())->title();
}

void TGroupBox::SetText(const QString& text) {
    static_cast<QGroupBox*>(widget())->setTitle(text);
}

} // namespace mb
