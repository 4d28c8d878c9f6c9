#include "runner/library/TextFiles.h"

#include "runner/common/FileText.h"
#include "runner/core/TMF.h"

#include <QStringDecoder>

namespace mb::library {

QString FileToString(const QString& fileName) {
    const QByteArray bytes = ReadFileAnsi(fileName, &MF().Aborted);
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decode(bytes);
}

void StringToFile(const QString& str, const QString& fileName) {
    WriteAnsiToFile(str.toUtf8(), fileName, &MF().Aborted);
}

void AppendStringToFile(const QString& str, const QString& fileName) {
    if (!AppendAnsiToFile(str.toUtf8(), fileName, &MF().Aborted))
        MF().Log(TMF::lvWarning, QStringLiteral("Could not append to %1").arg(fileName));
}

} // namespace mb::library
