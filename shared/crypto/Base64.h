#pragma once

#include "shared/platform/StopFlag.h"

#include <QByteArray>
#include <QString>

namespace mb {

// Base64 with the standard alphabet, "=" padding and no line breaks. Empty
// when stopped.
QString base64Encode(const QByteArray& bytes, StopFlag stop = nullptr);
// Lenient decoding: every character outside the alphabet and "=" is skipped, and
// decoding stops at the first "=". Bits of an incomplete last byte are dropped.
// Empty when stopped.
QByteArray base64Decode(const QString& text, StopFlag stop = nullptr);

} // namespace mb
