#pragma once

// Operators of the value type. The kind of a result follows the kinds of the
// operands (integer, 64-bit integer, float, currency, text, Boolean, date; see
// VariantOps.cpp); Null propagates except that Null and False is False and Null
// or True is True. Whole numbers of up to 32 bits that overflow in + - * or
// negation are redone as floats; 64-bit overflow raises "Integer overflow".
// Shift counts are taken & 31 (& 63 for 64-bit values). The commonest cases,
// two 32-bit integers and + - * with a 64-bit one, are inline.

#include "engine/values/Variant.h"

#include <cstdint>

namespace mb {

enum class VarOp : std::uint8_t { Add, Sub, Mul, DivFloat, DivInt, Mod, Shl, Shr, And, Or, Xor };

Variant varBinarySlow(VarOp op, const Variant& a, const Variant& b);

// r = x op y for two 32-bit integers when the result is a 32-bit integer
// that raises nothing; false leaves the case to varBinarySlow (overflow to a
// float, division, a zero divisor).
[[gnu::always_inline]] inline bool int32Fast(VarOp op, std::int32_t x, std::int32_t y, std::int32_t& r) {
    switch (op) {
    case VarOp::Add:
        return !__builtin_add_overflow(x, y, &r);
    case VarOp::Sub:
        return !__builtin_sub_overflow(x, y, &r);
    case VarOp::Mul:
        return !__builtin_mul_overflow(x, y, &r);
    case VarOp::DivInt:
        // A zero divisor and INT_MIN div -1 raise in the slow path.
        if (y == 0 || (x == INT32_MIN && y == -1))
            return false;
        r = x / y;
        return true;
    case VarOp::Mod:
        // A zero divisor raises and -1 gives 0 in the slow path.
        if (!(y > 0 || y < -1))
            return false;
        r = x % y;
        return true;
    case VarOp::Shl:
        r = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (static_cast<std::uint32_t>(y) & 31));
        return true;
    case VarOp::Shr:
        r = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) >> (static_cast<std::uint32_t>(y) & 31));
        return true;
    case VarOp::And:
        r = x & y;
        return true;
    case VarOp::Or:
        r = x | y;
        return true;
    case VarOp::Xor:
        r = x ^ y;
        return true;
    default:
        return false;
    }
}

inline Variant varBinary(VarOp op, const Variant& a, const Variant& b) {
    if (a.varType() == varInteger && b.varType() == varInteger) {
        std::int32_t r;
        if (int32Fast(op, static_cast<std::int32_t>(a.rawInt()), static_cast<std::int32_t>(b.rawInt()), r))
            return Variant(r);
    } else if ((a.varType() == varInt64 || a.varType() == varInteger) &&
               (b.varType() == varInt64 || b.varType() == varInteger)) {
        // A 64-bit integer with a 32- or 64-bit one: + - * in 64 bits (an
        // overflow raises in the slow path).
        const std::int64_t x = a.rawInt();
        const std::int64_t y = b.rawInt();
        std::int64_t r;
        switch (op) {
        case VarOp::Add:
            if (!__builtin_add_overflow(x, y, &r))
                return Variant(static_cast<long long>(r));
            break;
        case VarOp::Sub:
            if (!__builtin_sub_overflow(x, y, &r))
                return Variant(static_cast<long long>(r));
            break;
        case VarOp::Mul:
            if (!__builtin_mul_overflow(x, y, &r))
                return Variant(static_cast<long long>(r));
            break;
        default:
            break;
        }
    }
    return varBinarySlow(op, a, b);
}

inline Variant varAdd(const Variant& a, const Variant& b) {
    return varBinary(VarOp::Add, a, b);
}
inline Variant varSub(const Variant& a, const Variant& b) {
    return varBinary(VarOp::Sub, a, b);
}
inline Variant varMul(const Variant& a, const Variant& b) {
    return varBinary(VarOp::Mul, a, b);
}
inline Variant varDivFloat(const Variant& a, const Variant& b) {
    return varBinary(VarOp::DivFloat, a, b);
}

Variant varNegate(const Variant& a);
Variant varNot(const Variant& a);

// Three-way comparison: -1, 0 or 1. Null equals Null and is below everything
// else; Empty compares as 0 or the empty text; texts compare by UTF-16 code
// units; False is below True; a text against a number is read as a number.
int varCompareSlow(const Variant& a, const Variant& b);
inline int varCompare(const Variant& a, const Variant& b) {
    if ((a.varType() == varInteger || a.varType() == varInt64) &&
        (b.varType() == varInteger || b.varType() == varInt64)) {
        const std::int64_t x = a.rawInt(), y = b.rawInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return varCompareSlow(a, b);
}
inline bool varEquals(const Variant& a, const Variant& b) {
    return varCompare(a, b) == 0;
}

} // namespace mb
