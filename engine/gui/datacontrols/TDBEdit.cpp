/*
 * Binds a line edit to a field. refresh shows the field's display text, and typing calls
 * userChange with no writer. When editing finishes while pending() holds, commit() writes the line
 * with SetAsString.
 */
#include "engine/gui/datacontrols/TDBEdit.h"

#include "engine/modules/data/TField.h"

#include <QLineEdit>

namespace mb {

TDBEdit::TDBEdit() : DataControl(new QLineEdit) {
    QObject::connect(&edit(), &QLineEdit::textEdited, [this] { userChange({}); });
    QObject::connect(&edit(), &QLineEdit::editingFinished, [this] {
        if (pending())
            guarded([this] { commit(); });
    });
    show();
}

QLineEdit& TDBEdit::edit() const {
    return *static_cast<QLineEdit*>(widget());
}

void TDBEdit::refresh() {
    TField* f = field();
    // With no field the edit shows an empty line.
    edit().setText(f != nullptr ? f->DisplayText() : QString());
    applyReadOnly();
}

void TDBEdit::commit() {
    setPending(false);
    if (TField* f = field())
        f->SetAsString(edit().text());
}

void TDBEdit::applyReadOnly() {
    const TField* f = field();
    // The edit is read-only when either the control or the field is.
    edit().setReadOnly(ReadOnly() || (f != nullptr && f->ReadOnly));
}

} // namespace mb
