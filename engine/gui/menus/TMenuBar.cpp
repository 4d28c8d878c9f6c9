#include "engine/gui/menus/TMenuBar.h"

#include "engine/gui/menus/TMenuItem.h"

#include <QMenuBar>

namespace mb {

TMenuBar::TMenuBar() : TStyledControl(new QMenuBar) {
    syncChildrenWhole();
}

QMenuBar& TMenuBar::bar() const {
    return *static_cast<QMenuBar*>(widget());
}

void TMenuBar::ChildrenChanged() {
    TStyledControl::ChildrenChanged();
    bar().clear();
    for (QAction* a : childActions(*this))
        bar().addAction(a);
}

} // namespace mb
