/*
 * Shows a field's DisplayText in a label as plain text, so markup in the data shows literally; the
 * label is empty without a field.
 */
#include "engine/gui/datacontrols/TDBText.h"

#include "engine/modules/data/TField.h"

#include <QLabel>

namespace mb {

TDBText::TDBText() : DataControl(new QLabel) {
    label().setTextFormat(Qt::PlainText);
    show();
}

QLabel& TDBText::label() const {
    return *static_cast<QLabel*>(widget());
}

void TDBText::refresh() {
    TField* f = field();
    label().setText(f != nullptr ? f->DisplayText() : QString());
}

} // namespace mb
