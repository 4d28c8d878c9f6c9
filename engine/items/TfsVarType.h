#pragma once

#include <QString>

#include <cstdint>

namespace mb {

// The category of a script entity; the numbers are stored and compared.
enum TfsVarType : std::uint8_t {
    fvtInt = 0,
    fvtBool = 1,
    fvtFloat = 2,
    fvtChar = 3,
    fvtString = 4,
    fvtClass = 5,
    fvtArray = 6,
    fvtVariant = 7,
    fvtEnum = 8,
    fvtConstructor = 9,
    fvtInt64 = 10,
};

// One side of a compatibility test.
struct TfsTypeRec {
    TfsVarType Typ = fvtVariant;
    QString TypeName;
};

} // namespace mb
