/*
 * A menu bar placed as a control, whose QMenuBar widget mirrors its TMenuItem children.
 */
#include "engine/gui/menus/TMenuBar.h"

#include "engine/gui/menus/TMenuItem.h"

#include <QMenuBar>

namespace mb {

TMenuBar::TMenuBar() : TStyledControl(new QMenuBar) {}

QMenuBar& TMenuBar::bar() const {
    return *static_cast<QMenuBar*>(widget());
}

void TMenuBar::ChildrenChanged() {
    TStyledControl::ChildrenChanged();
    bar().clear();
    for (QAction* a : childActions(*this))
        bar().addAction(a);
}

void TMenuBar::ChildAppended(TFmxObject& child) {
    // followMenuChild returns false only for a non-item FmxQtObject, which is passed on to
    // TStyledControl; other non-item children go to neither.
    if (!followMenuChild(bar(), child, true))
        TStyledControl::ChildAppended(child);
}

void TMenuBar::ChildRemoved(TFmxObject& child) {
    if (!followMenuChild(bar(), child, false))
        TStyledControl::ChildRemoved(child);
}

} // namespace mb
