/*
 * Saving enciphers the whole text with Encrypt3 and writes it as one Latin-1 line ended by CR LF.
 * Loading reads the bytes, decodes them as text and passes them to TryDecrypt3. A stop request
 * gives false or none instead of a file or a text.
 */
#include "shared/crypto/BuiltScript.h"

#include "shared/crypto/DECStream.h"
#include "shared/crypto/StoredPassword.h"
#include "shared/platform/DataPaths.h"
#include "shared/text/NameInMessage.h"

#include <QStringDecoder>

#include <stdexcept>

namespace mb {

QString builtScriptFileName(const QString& scriptFileName) {
    return scriptFileName + QLatin1Char('x');
}

bool saveBuiltScript(const QString& builtFileName, const QString& scriptText, unsigned permissions,
                     StopFlag stop) {
    const QString text = Encrypt3(scriptText, stop);
    if (text.isEmpty() || stopRequested(stop))
        return false;
    // Encrypt3 returns Base64 text, so converting it to Latin-1 loses nothing.
    const QByteArray bytes = text.toLatin1() + "\r\n";
    QString error;
    if (!writeFileWithMode(builtFileName, std::span<const QByteArray>(&bytes, 1), permissions, &error))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(nameInMessage(builtFileName), error)
                                     .toStdString());
    return true;
}

std::optional<QString> loadBuiltScript(const QString& builtFileName, StopFlag stop) {
    const QByteArray bytes = readWholeFile(builtFileName);
    // Without a byte-order mark, the bytes are read as UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    // The CR LF and a byte-order mark are skipped by the Base64 decoder.
    return TryDecrypt3(decoder.decode(bytes), stop);
}

} // namespace mb
