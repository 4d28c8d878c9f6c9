/*
 * Shows a menu as a modal pop-up. Nothing is shown if the modal policy refuses; otherwise the call
 * waits until the menu hides, and script windows stay blocked while it is open.
 */
#include "engine/gui/menus/PopupLoop.h"

#include "engine/gui/framework/ScriptWindowsBlocked.h"
#include "engine/runtime/ModalLoop.h"

#include <QMenu>

namespace mb {

bool runPopup(QMenu& menu, QPoint at, const QString& what) {
    if (!ModalLoop::mayShow(what))
        return false;
    ModalLoop loop;
    // The loop ends however the menu hides.
    const QMetaObject::Connection closed =
        QObject::connect(&menu, &QMenu::aboutToHide, [&loop] { loop.finish(); });
    const ScriptWindowsBlocked blocked(&menu);
    menu.popup(at);
    // A cancelled loop leaves the menu open, so it is hidden here; the connection is removed
    // afterwards, before the loop goes out of scope.
    if (loop.exec() == ModalLoop::Result::Cancelled)
        menu.hide();
    QObject::disconnect(closed);
    return true;
}

} // namespace mb
