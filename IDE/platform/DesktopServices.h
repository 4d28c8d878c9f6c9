#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// The editor's few calls into the desktop: starting another program without
// waiting for it, showing the help page in the desktop's browser, and the
// icon theme.

// Starts the program detached; false with the reason when it cannot be started.
bool startDetachedProcess(const QString& program, const QStringList& arguments, QString* error);

// The help page: "help/Mallowbrine.html" beside the program, else under
// <prefix>/share/mallowbrine; empty when neither exists.
QString helpFilePath(const QString& programFolder);
// Opens the help page; false with the reason when it cannot be shown.
bool openHelp(const QString& programFolder, QString* error);

// Opens a web page (an http or https address) in the desktop's browser;
// false when the address is of another kind or nothing could show it.
bool openWebPage(const QString& address);

// A bare window manager names no icon theme, which leaves only the generic
// one and hardly any command icons; the common desktop theme stands in then.
// Call once the application object exists.
void useDesktopIconTheme();

} // namespace mb
