/*
 * Wraps a QLabel as a text control. Text reads and writes the label directly, and applyText adds
 * the control's alignment and word wrap to the base text settings.
 */
#include "engine/gui/forms/TLabel.h"

#include <QLabel>

namespace mb {

TLabel::TLabel() : TTextControl(new QLabel) {
    label().setTextFormat(Qt::PlainText);
    setDefaultSize(120, 17);
    applyText();
}

QLabel& TLabel::label() const {
    return *static_cast<QLabel*>(widget());
}

QString TLabel::Text() const {
    return label().text();
}

void TLabel::SetText(const QString& text) {
    label().setText(text);
}

void TLabel::applyText() {
    TTextControl::applyText();
    label().setAlignment(qtAlignment());
    label().setWordWrap(WordWrap());
}

} // namespace mb
