/*
 * Wraps the byte-level file helpers with the lossless UTF-8 conversion in both directions, each
 * call given the run's Aborted flag.
 */
#include "runner/library/TextFiles.h"

#include "runner/common/FileText.h"
#include "runner/core/TMF.h"
#include "shared/text/LosslessUtf8.h"
#include "shared/text/NameInMessage.h"

namespace mb::library {

QString FileToString(const QString& fileName) {
    return decodeUtf8(ReadFileAnsi(fileName, &MF().Aborted));
}

void StringToFile(const QString& str, const QString& fileName) {
    WriteAnsiToFile(encodeUtf8(str), fileName, &MF().Aborted);
}

void AppendStringToFile(const QString& str, const QString& fileName) {
    // Unlike the other two, a false result here becomes a warning line instead of an error.
    if (!AppendAnsiToFile(encodeUtf8(str), fileName, &MF().Aborted))
        MF().Log(TMF::lvWarning, QStringLiteral("Could not append to %1").arg(nameInMessage(fileName)));
}

} // namespace mb::library
