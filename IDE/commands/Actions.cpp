#include "IDE/commands/Actions.h"

#include <QAction>
#include <QKeySequence>

namespace mb {

QAction* makeAction(QObject* owner, const char* name, const char* caption, const char* shortcut,
                    const char* hint) {
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromUtf8(name));
    if (shortcut && *shortcut)
        action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
    if (hint && *hint) {
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
    }
    return action;
}

} // namespace mb
