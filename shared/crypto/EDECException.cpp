/*
 * Stores the message as UTF-8, so message() turns what() back into the same QString.
 */
#include "shared/crypto/EDECException.h"

namespace mb {

EDECException::EDECException(const QString& message) : std::runtime_error(message.toStdString()) {}

} // namespace mb
