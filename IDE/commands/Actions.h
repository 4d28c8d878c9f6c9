#pragma once

class QAction;
class QObject;

namespace mb {

// A command of the editor: named for lookup, with its caption, shortcut (a
// key name, or empty) and hint.
QAction* makeAction(QObject* owner, const char* name, const char* caption, const char* shortcut,
                    const char* hint);

// Shows the desktop icon theme's icon of that name on the command, when the
// theme has one; menus and tool bars show the caption in any case.
void setThemeIcon(QAction* action, const char* iconName);

} // namespace mb
