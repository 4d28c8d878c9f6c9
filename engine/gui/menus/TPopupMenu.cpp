/*
 * A pop-up menu backed by a QMenu whose actions follow its TMenuItem children. Popup shows it
 * through runPopup at a rounded screen position and waits until it closes.
 */
#include "engine/gui/menus/TPopupMenu.h"

#include "engine/gui/menus/PopupLoop.h"
#include "engine/gui/menus/TMenuItem.h"

#include <QMenu>

#include <cmath>

namespace mb {

TPopupMenu::TPopupMenu() : FmxQtObject(new QMenu) {}

QMenu& TPopupMenu::menu() const {
    return *static_cast<QMenu*>(nativeObject());
}

void TPopupMenu::FreedWhileBusy() {
    // The menu is hidden only if the native object still exists.
    if (auto* m = static_cast<QMenu*>(nativeObject()))
        m->hide();
}

void TPopupMenu::Popup(float x, float y) {
    // The modal name is Name.Popup, or TPopupMenu.Popup when unnamed; for example (10.5, 3.4)
    // opens at (11, 3).
    const QString what = (Name.isEmpty() ? QStringLiteral("TPopupMenu") : Name) + QStringLiteral(".Popup");
    runPopup(menu(), QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), what);
}

void TPopupMenu::ChildrenChanged() {
    // Rebuilt in child order; children that are not items add nothing.
    menu().clear();
    for (QAction* a : childActions(*this))
        menu().addAction(a);
}

void TPopupMenu::ChildAppended(TFmxObject& child) {
    followMenuChild(menu(), child, true);
}

void TPopupMenu::ChildRemoved(TFmxObject& child) {
    followMenuChild(menu(), child, false);
}

} // namespace mb
