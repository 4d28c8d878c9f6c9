#pragma once

#include <QtGlobal>

namespace mb {

// Multiplication in GF(2^8) modulo the given polynomial (with its x^8 bit, e.g. 0x11B).
constexpr quint8 gfMultiply(quint8 a, quint8 b, unsigned polynomial) {
    unsigned product = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1)
            product ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= polynomial;
    }
    return static_cast<quint8>(product);
}

} // namespace mb
