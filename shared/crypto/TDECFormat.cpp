/*
 * Falls back to raw bytes when no format is given, and wipes the raw bytes once a format has made
 * its own text.
 */
#include "shared/crypto/TDECFormat.h"

#include "shared/crypto/SecureWipe.h"

namespace mb {

const TDECFormat& formatOrCopy(const TDECFormat* format) {
    static const TFormat_Copy copy;
    return format ? *format : copy;
}

QByteArray formatWiping(QByteArray& raw, const TDECFormat* format) {
    if (!format)
        return raw;
    QByteArray out = format->Encode(raw);
    secureWipe(raw);
    return out;
}

} // namespace mb
