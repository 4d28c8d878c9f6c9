/*
 * Builds the editor's commands from UTF-8 C strings: object name, caption, an optional shortcut,
 * and a hint that serves as both tool tip and status tip. It also gives a command its theme icon
 * when the theme has one.
 */
#include "IDE/commands/Actions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QVariant>

namespace mb {

QAction* makeAction(QObject* owner, const char* name, const char* caption, const char* shortcut,
                    const char* hint) {
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromUtf8(name));
    // A null or empty shortcut or hint leaves that property unset.
    if (shortcut && *shortcut)
        action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
    if (hint && *hint) {
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
    }
    return action;
}

void setThemeIcon(QAction* action, const char* iconName) {
    const QIcon icon = QIcon::fromTheme(QString::fromUtf8(iconName));
    if (!icon.isNull())
        action->setIcon(icon);
}

} // namespace mb
