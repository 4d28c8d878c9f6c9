/*
 * Disables each visible, enabled top-level widget of a framework object except the modal one, and
 * re-enables them when destroyed.
 */
#include "engine/gui/framework/ScriptWindowsBlocked.h"

#include "engine/gui/framework/FmxQtObject.h"

#include <QWidget>

namespace mb {

ScriptWindowsBlocked::ScriptWindowsBlocked(const QWidget* modal) {
    for (FmxQtObject* o : FmxQtObject::all()) {
        QWidget* w = o->widget();
        if (w != nullptr && w != modal && w->isWindow() && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            disabled_.emplace_back(w);
        }
    }
}

ScriptWindowsBlocked::~ScriptWindowsBlocked() {
    // QPointer skips windows deleted meanwhile.
    for (const QPointer<QWidget>& w : disabled_)
        if (w != nullptr)
            w->setEnabled(true);
}

} // namespace mb
