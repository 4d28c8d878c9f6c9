#pragma once

class QAction;
class QObject;

namespace mb {

// A command of the editor: named for lookup, with its caption, shortcut (a
// key name, or empty) and hint.
QAction* makeAction(QObject* owner, const char* name, const char* caption, const char* shortcut,
                    const char* hint);

} // namespace mb
