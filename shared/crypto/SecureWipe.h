#pragma once

#include <QByteArray>

#include <cstddef>

namespace mb {

// Fills memory in a way the compiler may not drop as a dead store, so that keys
// and plain text do not linger in released memory.
void secureFill(void* data, std::size_t size, unsigned char value);
inline void secureZero(void* data, std::size_t size) {
    secureFill(data, size, 0);
}
// Zeroes the array's own bytes (it must not share them with another array).
void secureWipe(QByteArray& bytes);

} // namespace mb
