#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// What a start of MallowbrineEx was asked to do, read from its arguments (the
// program name not included). The last argument with a script extension is
// the script; every other argument, the build switch too, goes to the
// script's Parameters in its order.
struct CommandLine {
    QString scriptName;      // as given; empty when no argument has a script extension
    QString scriptExtension; // lower case with its ".", e.g. ".qlavpasx"
    bool build = false;      // "-c" or "/c" in either case
    QStringList params;

    // The script is a built (enciphered) one: its extension ends in "x".
    bool builtScript() const { return scriptExtension.endsWith(QLatin1Char('x')); }
};

CommandLine parseCommandLine(const QStringList& args);

// The extension of a path's last component, from its last ".", lower-cased;
// empty when that component has no ".".
QString scriptExtensionOf(const QString& path);

// The file-name part of a path (after its last "/").
QString fileNamePart(const QString& path);

// The syntax name a script extension selects ("PascalScript", "JScript",
// "BasicScript", "C++Script"), empty for any other extension.
QString syntaxForExtension(const QString& extension);

} // namespace mb
