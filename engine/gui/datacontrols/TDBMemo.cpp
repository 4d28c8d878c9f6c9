/*
 * Edits a field's text in a plain text box. Each textChanged writes the whole text to the field
 * through userChange, and refresh loads the field's text and its read-only state.
 */
#include "engine/gui/datacontrols/TDBMemo.h"

#include "engine/modules/data/TField.h"

#include <QPlainTextEdit>

namespace mb {

TDBMemo::TDBMemo() : DataControl(new QPlainTextEdit) {
    QObject::connect(&memo(), &QPlainTextEdit::textChanged, [this] {
        if (showing())
            return;
        userChange([this](TField& f) { f.SetAsString(memo().toPlainText()); });
    });
    show();
}

QPlainTextEdit& TDBMemo::memo() const {
    return *static_cast<QPlainTextEdit*>(widget());
}

void TDBMemo::refresh() {
    TField* f = field();
    const QString text = f != nullptr ? f->AsString() : QString();
    // setPlainText would emit textChanged and reset the cursor, so it runs only when the field's
    // text differs from what the box already holds.
    if (memo().toPlainText() != text)
        memo().setPlainText(text);
    applyReadOnly();
}

void TDBMemo::applyReadOnly() {
    const TField* f = field();
    // Either the control's or the field's read-only flag makes the box read-only.
    memo().setReadOnly(ReadOnly() || (f != nullptr && f->ReadOnly));
}

} // namespace mb
