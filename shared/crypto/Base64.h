#pragma once

#include <QByteArray>
#include <QString>

namespace mb {

// Base64 with the standard alphabet, "=" padding and no line breaks.
QString base64Encode(const QByteArray& bytes);
// Lenient decoding: every character outside the alphabet and "=" is skipped, and
// decoding stops at the first "=". Bits of an incomplete last byte are dropped.
QByteArray base64Decode(const QString& text);

} // namespace mb
