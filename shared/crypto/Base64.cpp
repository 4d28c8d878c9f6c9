#include "shared/crypto/Base64.h"

namespace mb {

QString base64Encode(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray base64Decode(const QString& text) {
    QByteArray letters;
    letters.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'=')
            break;
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' ||
            u == u'/')
            letters.append(static_cast<char>(u));
    }
    return QByteArray::fromBase64(letters);
}

} // namespace mb
