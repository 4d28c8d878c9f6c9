#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace mb {

// What the front end reads from, and reports to, the script being compiled.
// The script object fills it before a compilation and takes the error fields
// back after it; the front end depends on nothing else of the script.
struct CompileContext {
    // Identifiers may contain the characters 128 to 255.
    bool ExtendedCharset = false;
    // Folders searched for used units; one empty entry means "as named".
    QStringList IncludePath{QString()};
    // Supplies the source text of a used unit instead of the include path
    // (arguments: the unit name, the text to fill).
    std::function<void(const QString& unitName, QString& unitText)> OnGetUnit;

    QString ErrorMsg;
    QString ErrorPos;
    QString ErrorUnit;
};

} // namespace mb
