#include "shared/crypto/SecureWipe.h"

namespace mb {

void secureFill(void* data, std::size_t size, unsigned char value) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = value;
}

void secureWipe(QByteArray& bytes) {
    // Shared bytes belong to another holder too; wiping a detached copy would protect nothing.
    if (bytes.isDetached())
        secureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

} // namespace mb
