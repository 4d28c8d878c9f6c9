#pragma once

#include <QString>

#include <functional>

namespace mb {

// How a script's ShowMessage reaches the user: the host installs a hook (a
// modal message box in the window, a log line in console mode). Without a
// hook the text goes to standard error.
using ShowMessageHook = std::function<void(const QString& text)>;

void setShowMessageHook(ShowMessageHook hook);
void showMessage(const QString& text);

} // namespace mb
