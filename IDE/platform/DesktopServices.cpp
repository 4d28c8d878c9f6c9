/*
 * Wraps the editor's few desktop calls: starting a program detached, finding and opening the help
 * page, opening web pages and choosing an icon theme. Each fails with false, and a non-null error
 * pointer gets the reason as the user reads it.
 */
#include "IDE/platform/DesktopServices.h"

#include "IDE/core/InstalledData.h"
#include "IDE/core/UpdateCheck.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QUrl>

namespace mb {

// A failed start is explained from the file first, so the user reads "No such file" or "Not an
// executable program" rather than the process's own message; a folder counts as not executable
// even when its execute bit is set.
bool startDetachedProcess(const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error) {
        const QFileInfo info(program);
        if (!info.exists())
            *error = QStringLiteral("No such file");
        else if (!info.isExecutable() || info.isDir())
            *error = QStringLiteral("Not an executable program");
        else
            *error = process.errorString();
    }
    return false;
}

QString helpFilePath(const QString& programFolder) {
    const QString path = installedDataPath(QStringLiteral("help/Mallowbrine.html"), programFolder);
    // Anything but a regular file, such as a folder of that name, gives the empty path that
    // openHelp treats as not installed.
    return QFileInfo(path).isFile() ? path : QString();
}

bool openHelp(const QString& programFolder, QString* error) {
    const QString path = helpFilePath(programFolder);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The help page is not installed.");
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        if (error)
            *error = QStringLiteral("Cannot show the help page \"%1\".").arg(path);
        return false;
    }
    return true;
}

bool openWebPage(const QString& address) {
    if (!isWebPageAddress(address))
        return false;
    // Only addresses accepted by isWebPageAddress reach the browser, and strict parsing keeps a
    // malformed one from being loosely repaired.
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void useDesktopIconTheme() {
    // Only an empty theme name or the generic "hicolor" is replaced; any theme the desktop names
    // is kept.
    const QString named = QIcon::themeName();
    if (named.isEmpty() || named == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace mb
