/*
 * Maps a field onto a three-state check box. refresh works out the state from the field, and a
 * click writes the new state back through userChange and then shows the record again. The
 * ValueChecked and ValueUnchecked lists decide both how a text field reads and what text is
 * written.
 */
#include "engine/gui/datacontrols/TDBCheckBox.h"

#include "engine/modules/data/TField.h"

#include <QCheckBox>

namespace mb {

namespace {

// Splits the list at ";" and compares without regard to case, so "Yes;Y" lists "y".
bool listed(const QString& list, const QString& text) {
    for (const QString& item : list.split(QLatin1Char(';')))
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns the text before the first ";": "Yes;Y" gives "Yes", and a list without ";" gives itself.
QString firstOf(const QString& list) {
    return list.section(QLatin1Char(';'), 0, 0);
}

} // namespace

TDBCheckBox::TDBCheckBox() : DataControl(new QCheckBox) {
    QObject::connect(&box(), &QCheckBox::clicked, [this] { clicked(); });
    show();
}

QCheckBox& TDBCheckBox::box() const {
    return *static_cast<QCheckBox*>(widget());
}

void TDBCheckBox::SetValueChecked(const QString& v) {
    ValueChecked = v;
    show();
}

void TDBCheckBox::SetValueUnchecked(const QString& v) {
    ValueUnchecked = v;
    show();
}

bool TDBCheckBox::Checked() const {
    return box().checkState() == Qt::Checked;
}

void TDBCheckBox::refresh() {
    Qt::CheckState state = Qt::Unchecked;
    if (TField* f = field()) {
        // Null is tested before the type, so a Null Boolean field shows grey as well.
        if (f->IsNull())
            state = Qt::PartiallyChecked;
        else if (f->DataType() == FieldType::ftBoolean)
            state = f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
        else if (const QString text = f->AsString(); listed(ValueChecked, text))
            state = Qt::Checked;
        else if (listed(ValueUnchecked, text))
            state = Qt::Unchecked;
        else
            state = Qt::PartiallyChecked;
    }
    // Tristate is on only while the state is grey.
    box().setTristate(state == Qt::PartiallyChecked);
    box().setCheckState(state);
    applyReadOnly();
}

void TDBCheckBox::clicked() {
    if (showing())
        return;
    // The box has toggled already; the record decides what it shows.
    const bool tick = box().checkState() != Qt::Unchecked;
    // Only Unchecked counts as not ticked, so a box that has toggled to grey writes the ticked
    // value. A Boolean field gets True or False; any other field gets the first text of the
    // matching list.
    const bool alive = userChange([&](TField& f) {
        if (f.DataType() == FieldType::ftBoolean)
            f.SetAsBoolean(tick);
        else
            f.SetAsString(firstOf(tick ? ValueChecked : ValueUnchecked));
    });
    // show() runs only when userChange reports the control still alive, and it re-reads whatever
    // the record now holds.
    if (alive)
        show();
}

void TDBCheckBox::applyReadOnly() {
    const TField* f = field();
    // The box is disabled when either the control or the field is read-only.
    box().setEnabled(!(ReadOnly() || (f != nullptr && f->ReadOnly)));
}

} // namespace mb
