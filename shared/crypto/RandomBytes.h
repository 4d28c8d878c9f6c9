#pragma once

#include <QByteArray>

namespace mb {

// Cryptographically strong random bytes from the kernel. Throws EDECException
// when the source fails.
QByteArray randomBytes(int count);

} // namespace mb
