/*
 * Parses SSH public keys given either as one OpenSSH line (type, base64 blob, optional comment) or
 * as an RFC 4716 block, keeping the type with the raw wire-form blob. Both paths end in fromBlob,
 * which accepts a blob only if its leading length-prefixed string is a plausible algorithm name.
 * The OpenSSH form also requires that name to equal the line's type field. Fingerprints hash the
 * blob, and toOpenSshLine writes it back as one CRLF-ended line.
 */
#include "runner/trust/ServerKey.h"

#include <QCryptographicHash>
#include <QList>

namespace mb {

namespace {

QString hexDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// The first string of an SSH wire-form key is its type name.
std::optional<QByteArray> leadingString(const QByteArray& blob) {
    if (blob.size() < 4)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(blob.constData());
    // The length is a big-endian 32-bit value that must be non-zero and fit in the bytes after it:
    // 00 00 00 07 followed by at least 7 bytes passes.
    const quint32 len = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    if (len == 0 || len > quint32(blob.size() - 4))
        return std::nullopt;
    return blob.mid(4, qsizetype(len));
}

// An algorithm name: 1 to 64 printable ASCII characters, none of them blank.
bool isAlgorithmName(const QByteArray& name) {
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const char c : name)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

std::optional<QByteArray> strictBase64(const QByteArray& text) {
    // Any character outside the base64 alphabet rejects the whole text instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<ServerKey> parseRfc4716(const QList<QByteArray>& lines) {
    QByteArray body;
    bool inHeader = false, ended = false;
    // Starts after the BEGIN line. Header lines are recognised only before any body text, and a
    // trailing backslash carries a header on to the next line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith("---- END SSH2 PUBLIC KEY ----")) {
            ended = true;
            break;
        }
        // Header lines are "Tag: value"; a trailing backslash continues one.
        if (inHeader) {
            inHeader = line.endsWith('\\');
            continue;
        }
        if (body.isEmpty() && line.contains(':')) {
            inHeader = line.endsWith('\\');
            continue;
        }
        body += line;
    }
    // Without the END line the block is rejected, even if the body would decode.
    if (!ended)
        return std::nullopt;
    const auto blob = strictBase64(body);
    if (!blob)
        return std::nullopt;
    return ServerKey::fromBlob(*blob);
}

} // namespace

QString ServerKey::md5Hex() const {
    return hexDigest(blob, QCryptographicHash::Md5);
}
QString ServerKey::sha1Hex() const {
    return hexDigest(blob, QCryptographicHash::Sha1);
}

QByteArray ServerKey::toOpenSshLine() const {
    return type + ' ' + blob.toBase64() + "\r\n";
}

std::optional<ServerKey> ServerKey::fromBlob(const QByteArray& blob) {
    const auto type = leadingString(blob);
    if (!type || !isAlgorithmName(*type))
        return std::nullopt;
    return ServerKey{*type, blob};
}

std::optional<ServerKey> ServerKey::parse(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // Blank leading lines are dropped, so the first non-blank line decides the format.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        return std::nullopt;
    const QByteArray first = lines.first().trimmed();
    if (first.startsWith("---- BEGIN SSH2 PUBLIC KEY ----"))
        return parseRfc4716(lines);
    // simplified collapses runs of blanks and tabs, so irregular spacing still splits into type
    // and blob.
    const QList<QByteArray> fields = first.simplified().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    const auto blob = strictBase64(fields[1]);
    if (!blob)
        return std::nullopt;
    auto key = fromBlob(*blob);
    if (!key || key->type != fields[0])
        return std::nullopt;
    return key;
}

} // namespace mb
