/*
 * Builds the frames behind panels and bars: each is a QFrame drawn as a styled panel that fills
 * its own background, raised for panels and tool bars and sunken for status bars, with its own
 * default size.
 */
#include "engine/gui/forms/TPanel.h"

#include <QFrame>

namespace mb {

namespace {

QFrame* frame(QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* f = new QFrame;
    f->setFrameShape(shape);
    f->setFrameShadow(shadow);
    f->setAutoFillBackground(true);
    return f;
}

} // namespace

TPanel::TPanel() : TStyledControl(frame(QFrame::StyledPanel, QFrame::Raised)) {
    setDefaultSize(120, 100);
}

TStatusBar::TStatusBar() : TStyledControl(frame(QFrame::StyledPanel, QFrame::Sunken)) {
    setDefaultSize(200, 22);
    // Align 2 docks at the bottom and Align 1 at the top, as dockOf reads them.
    SetAlign(2);
}

TToolBar::TToolBar() : TStyledControl(frame(QFrame::StyledPanel, QFrame::Raised)) {
    setDefaultSize(200, 40);
    SetAlign(1);
}

} // namespace mb
