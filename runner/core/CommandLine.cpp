/*
 * Splits the program's arguments into the script name, the parameters and a build switch. An
 * argument is the script when the extension of its last path component is in the table, and a
 * later one replaces an earlier one. Every other argument, the build switch included, is kept in
 * order as a parameter.
 */
#include "runner/core/CommandLine.h"

namespace mb {

namespace {

struct ExtensionSyntax {
    const char* extension;
    const char* syntax;
};

// Each syntax has two extensions; the one ending in "x" marks a built script.
constexpr ExtensionSyntax kScriptExtensions[] = {
    {".qlavpas", "PascalScript"}, {".qlavjs", "JScript"},        {".qlavbas", "BasicScript"},
    {".qlavcpp", "C++Script"},    {".qlavpasx", "PascalScript"}, {".qlavjsx", "JScript"},
    {".qlavbasx", "BasicScript"}, {".qlavcppx", "C++Script"},
};

bool isBuildSwitch(const QString& arg) {
    return arg.size() == 2 && (arg[0] == QLatin1Char('-') || arg[0] == QLatin1Char('/')) &&
           (arg[1] == QLatin1Char('c') || arg[1] == QLatin1Char('C'));
}

} // namespace

QString fileNamePart(const QString& path) {
    // Without a "/", lastIndexOf gives -1 and mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString scriptExtensionOf(const QString& path) {
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Example: "dir/A.QlavPasx" gives ".qlavpasx", and "dir/b" gives an empty string.
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString syntaxForExtension(const QString& extension) {
    for (const ExtensionSyntax& e : kScriptExtensions)
        if (extension == QLatin1String(e.extension))
            return QString::fromLatin1(e.syntax);
    return {};
}

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine cl;
    for (const QString& arg : args) {
        // The switch is only flagged here, so it still reaches params below.
        if (isBuildSwitch(arg))
            cl.build = true;
        const QString ext = scriptExtensionOf(arg);
        if (!ext.isEmpty() && !syntaxForExtension(ext).isEmpty()) {
            cl.scriptName = arg;
            cl.scriptExtension = ext;
        } else {
            cl.params.append(arg);
        }
    }
    return cl;
}

} // namespace mb
