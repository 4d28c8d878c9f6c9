/*
 * Carries out the script language's arithmetic, logical, negation and comparison operators on
 * dynamically typed values. The inline fast paths in the header handle common integer cases and
 * hand the rest to varBinarySlow and varCompareSlow. varBinarySlow settles Null and invalid
 * operands first, then picks one computing kind from both operands' kinds with resultKind. It then
 * dispatches to a per-kind routine (32-bit, 64-bit, float, currency, or the Boolean and text
 * rules), and each routine raises a script error for overflow or an undefined division. varNegate
 * and varNot handle the unary cases kind by kind.
 */
#include "engine/values/VariantOps.h"

#include "engine/values/NumberText.h"
#include "engine/values/ScriptError.h"

#include <cmath>

namespace mb {

namespace {

// The kinds in which operations are computed are the value type's own.
constexpr ValueKind kEmpty = ValueKind::Empty, kNull = ValueKind::Null, kInt = ValueKind::Int,
                    kInt64 = ValueKind::Int64, kFloat = ValueKind::Float, kCurrency = ValueKind::Currency,
                    kText = ValueKind::Text, kBool = ValueKind::Bool, kDate = ValueKind::Date,
                    kOther = ValueKind::Other;
using Kind = ValueKind;

Kind kindOf(const Variant& v) {
    return v.kind();
}

// The kind of a result by the kinds of the two operands (same in either order).
Kind resultKind(Kind a, Kind b) {
    // Empty takes the other operand's kind, so Empty + 5 computes as two integers, and Empty + "a"
    // as two texts.
    if (a == kEmpty)
        return b;
    if (b == kEmpty)
        return a;
    if (a == b)
        return a;
    // The order of the tests decides mixed pairs: Date with Currency gives Date, Currency with
    // Float gives Currency, Text with Int gives Float, Int64 with Bool gives Int64.
    if (a == kDate || b == kDate)
        return kDate;
    if (a == kCurrency || b == kCurrency)
        return kCurrency;
    auto either = [&](Kind x, Kind y) { return (a == x && b == y) || (a == y && b == x); };
    if (either(kText, kBool))
        return kBool;
    if (a == kText || b == kText || a == kFloat || b == kFloat)
        return kFloat;
    if (a == kInt64 || b == kInt64)
        return kInt64;
    return kInt; // integer with Boolean
}

// Every float result passes through here, so a NaN raises "invalid operation" and an infinity
// raises "float overflow" instead of reaching the script.
Variant checkedFloat(double r) {
    if (std::isnan(r))
        raiseError(ErrorKind::InvalidOp);
    if (std::isinf(r))
        raiseError(ErrorKind::FloatOverflow);
    return Variant(r);
}

Variant floatDivide(double x, double y) {
    // 0/0 and NaN/0 count as invalid operations, and any other x/0 is a zero division. A nonzero
    // divisor can still overflow, which checkedFloat catches.
    if (y == 0) {
        if (x == 0 || std::isnan(x))
            raiseError(ErrorKind::InvalidOp);
        raiseError(ErrorKind::ZeroDivide);
    }
    return checkedFloat(x / y);
}

Variant int32Op(VarOp op, std::int32_t x, std::int32_t y) {
    std::int32_t r;
    switch (op) {
    case VarOp::Add:
        // A 32-bit overflow is not an error: the operation is redone in double, so 2147483647 + 1
        // gives the float 2147483648.
        if (__builtin_add_overflow(x, y, &r))
            return Variant(static_cast<double>(x) + static_cast<double>(y));
        return Variant(r);
    case VarOp::Sub:
        if (__builtin_sub_overflow(x, y, &r))
            return Variant(static_cast<double>(x) - static_cast<double>(y));
        return Variant(r);
    case VarOp::Mul:
        if (__builtin_mul_overflow(x, y, &r))
            return Variant(static_cast<double>(x) * static_cast<double>(y));
        return Variant(r);
    case VarOp::DivFloat:
        return floatDivide(x, y);
    case VarOp::DivInt:
        if (y == 0)
            raiseError(ErrorKind::DivByZero);
        // INT32_MIN div -1 would be 2147483648, one past the 32-bit range, and unlike + - * it is
        // not widened to a float.
        if (x == INT32_MIN && y == -1)
            raiseError(ErrorKind::IntOverflow);
        return Variant(x / y);
    case VarOp::Mod:
        if (y == 0)
            raiseError(ErrorKind::DivByZero);
        // x mod -1 is 0 for every x, and answering directly avoids INT32_MIN % -1, which C++
        // leaves undefined.
        if (y == -1)
            return Variant(0);
        return Variant(x % y);
    case VarOp::Shl:
        // Shifting the unsigned bit pattern keeps negative operands defined and makes Shr a
        // logical shift: -8 Shr 1 gives 2147483644. The count is taken & 31, so Shl 33 shifts by
        // 1.
        return Variant(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (static_cast<std::uint32_t>(y) & 31)));
    case VarOp::Shr:
        return Variant(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(x) >> (static_cast<std::uint32_t>(y) & 31)));
    case VarOp::And:
        return Variant(x & y);
    case VarOp::Or:
        return Variant(x | y);
    case VarOp::Xor:
        return Variant(x ^ y);
    }
    return Variant();
}

Variant int64Op(VarOp op, std::int64_t x, std::int64_t y) {
    std::int64_t r;
    switch (op) {
    case VarOp::Add:
        // Unlike the 32-bit routine, a 64-bit overflow has no wider integer to fall back to and
        // raises.
        if (__builtin_add_overflow(x, y, &r))
            raiseError(ErrorKind::IntOverflow);
        return Variant(static_cast<long long>(r));
    case VarOp::Sub:
        if (__builtin_sub_overflow(x, y, &r))
            raiseError(ErrorKind::IntOverflow);
        return Variant(static_cast<long long>(r));
    case VarOp::Mul:
        if (__builtin_mul_overflow(x, y, &r))
            raiseError(ErrorKind::IntOverflow);
        return Variant(static_cast<long long>(r));
    case VarOp::DivFloat:
        return floatDivide(static_cast<double>(x), static_cast<double>(y));
    case VarOp::DivInt:
        if (y == 0)
            raiseError(ErrorKind::DivByZero);
        if (x == INT64_MIN && y == -1)
            raiseError(ErrorKind::IntOverflow);
        return Variant(static_cast<long long>(x / y));
    case VarOp::Mod:
        if (y == 0)
            raiseError(ErrorKind::DivByZero);
        if (y == -1)
            return Variant(0LL);
        return Variant(static_cast<long long>(x % y));
    case VarOp::Shl:
        return Variant(
            static_cast<long long>(static_cast<std::uint64_t>(x) << (static_cast<std::uint64_t>(y) & 63)));
    case VarOp::Shr:
        return Variant(
            static_cast<long long>(static_cast<std::uint64_t>(x) >> (static_cast<std::uint64_t>(y) & 63)));
    case VarOp::And:
        return Variant(static_cast<long long>(x & y));
    case VarOp::Or:
        return Variant(static_cast<long long>(x | y));
    case VarOp::Xor:
        return Variant(static_cast<long long>(x ^ y));
    }
    return Variant();
}

bool isIntegerOp(VarOp op) {
    return op == VarOp::DivInt || op == VarOp::Mod || op == VarOp::Shl || op == VarOp::Shr ||
           op == VarOp::And || op == VarOp::Or || op == VarOp::Xor;
}

// div, mod, shifts and bitwise operators on floats, texts, dates and currency
// work on the operands rounded to 32-bit integers.
Variant asIntegers(VarOp op, const Variant& a, const Variant& b) {
    return int32Op(op, a.toInt32(), b.toInt32());
}

Variant floatOp(VarOp op, double x, double y) {
    switch (op) {
    case VarOp::Add:
        return checkedFloat(x + y);
    case VarOp::Sub:
        return checkedFloat(x - y);
    case VarOp::Mul:
        return checkedFloat(x * y);
    case VarOp::DivFloat:
        return floatDivide(x, y);
    default:
        return Variant();
    }
}

Variant currencyOp(VarOp op, const Variant& a, const Variant& b) {
    // Currency operands of div, mod, shifts and bitwise operators use the 32-bit integer rules
    // instead of the scaled values.
    if (isIntegerOp(op))
        return asIntegers(op, a, b);
    const std::int64_t x = a.toCurrencyScaled();
    const std::int64_t y = b.toCurrencyScaled();
    std::int64_t r;
    switch (op) {
    case VarOp::Add:
        if (__builtin_add_overflow(x, y, &r))
            raiseError(ErrorKind::FloatOverflow);
        return Variant::fromCurrencyScaled(r);
    case VarOp::Sub:
        if (__builtin_sub_overflow(x, y, &r))
            raiseError(ErrorKind::FloatOverflow);
        return Variant::fromCurrencyScaled(r);
    case VarOp::Mul: {
        // The product of two scaled values carries the scale twice, so dividing by 10000 returns
        // it to one scale. 1.5 * 2.5 is 15000 * 25000 = 375000000, and 375000000 / 10000 = 37500,
        // which is 3.75. The 128-bit product cannot overflow before that division.
        __int128 p = static_cast<__int128>(x) * y;
        __int128 q = p / 10000;
        __int128 rem = p % 10000;
        // A remainder of exactly half rounds to the even neighbour. With p = 5000, q = 0 stays 0,
        // while with p = 15000, q = 1 becomes 2. The remainder keeps the sign of p because C++
        // division truncates, so the negative branch mirrors the positive one.
        if (rem > 5000 || (rem == 5000 && (q & 1)))
            ++q;
        else if (rem < -5000 || (rem == -5000 && (q & 1)))
            --q;
        if (q > INT64_MAX || q < INT64_MIN)
            raiseError(ErrorKind::FloatOverflow);
        return Variant::fromCurrencyScaled(static_cast<std::int64_t>(q));
    }
    case VarOp::DivFloat: {
        if (y == 0) {
            if (x == 0)
                raiseError(ErrorKind::InvalidOp);
            raiseError(ErrorKind::ZeroDivide);
        }
        // In the ratio of two scaled values the scales cancel, so the quotient is already the
        // plain amount that fromCurrency takes.
        return Variant::fromCurrency(static_cast<double>(x) / static_cast<double>(y));
    }
    default:
        return Variant();
    }
}

Variant nullOp(VarOp op, const Variant& a, const Variant& b) {
    // Null and False is False, Null or True is True, either way round.
    const Variant& other = a.isNull() ? b : a;
    if (other.isBool()) {
        if (op == VarOp::And && !other.rawBool())
            return Variant(false);
        if (op == VarOp::Or && other.rawBool())
            return Variant(true);
    }
    return Variant::null();
}

} // namespace

Variant varBinarySlow(VarOp op, const Variant& a, const Variant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    // Null is tested before Other, so Null with an invalid value gives Null rather than raising.
    if (ka == kNull || kb == kNull)
        return nullOp(op, a, b);
    if (ka == kOther || kb == kOther)
        raiseError(ErrorKind::InvalidVariantOp);
    if (ka == kEmpty && kb == kEmpty)
        return Variant();
    switch (resultKind(ka, kb)) {
    case kInt:
        return int32Op(op, a.toInt32(), b.toInt32());
    case kInt64:
        return int64Op(op, a.toInt64(), b.toInt64());
    case kFloat:
        // Float operands of integer operators go through the 32-bit rules. floatOp only serves + -
        // * /.
        if (isIntegerOp(op))
            return asIntegers(op, a, b);
        return floatOp(op, a.toDouble(), b.toDouble());
    case kCurrency:
        return currencyOp(op, a, b);
    case kDate: {
        if (isIntegerOp(op))
            return asIntegers(op, a, b);
        // Date arithmetic is done on the underlying doubles and the result is stamped as a date
        // again.
        Variant r = floatOp(op, a.toDouble(), b.toDouble());
        return Variant::fromDate(r.rawDouble());
    }
    case kText:
        // Only two texts (or a text with Empty) reach this case. + concatenates, so "1" + "2" is
        // "12", while "6" - "2" reads both as numbers and gives the float 4.
        if (op == VarOp::Add) {
            QString s = a.toString();
            s += b.toString();
            return Variant(std::move(s));
        }
        if (isIntegerOp(op))
            return asIntegers(op, a, b);
        return floatOp(op, a.toDouble(), b.toDouble());
    case kBool: {
        // Two Booleans, or a Boolean and a text read as a Boolean: the
        // logical operators are logical; the others compute with True as -1
        // and False as 0 and hold the result as a Boolean ("/" alone gives
        // its float).
        const bool x = a.toBool(), y = b.toBool();
        switch (op) {
        case VarOp::And:
            return Variant(x && y);
        case VarOp::Or:
            return Variant(x || y);
        case VarOp::Xor:
            return Variant(x != y);
        case VarOp::DivFloat:
            // True / True is -1 / -1 = 1.0, and False / False is 0/0, which raises "invalid
            // operation".
            return floatDivide(x ? -1 : 0, y ? -1 : 0);
        default:
            // The 32-bit rules still raise here: True Mod False is -1 Mod 0 and raises "division
            // by zero".
            return Variant(int32Op(op, x ? -1 : 0, y ? -1 : 0).toBool());
        }
    }
    default:
        raiseError(ErrorKind::InvalidVariantOp);
    }
}

Variant varNegate(const Variant& a) {
    switch (kindOf(a)) {
    case kNull:
        return Variant::null();
    case kEmpty:
        return Variant(0);
    case kInt: {
        std::int32_t x = a.toInt32();
        // Negating INT32_MIN has no 32-bit result, so it becomes the float 2147483648 in the same
        // way as an overflowing +.
        if (x == INT32_MIN)
            return Variant(-static_cast<double>(x));
        return Variant(-x);
    }
    case kInt64: {
        std::int64_t x = a.toInt64();
        if (x == INT64_MIN)
            raiseError(ErrorKind::IntOverflow);
        return Variant(static_cast<long long>(-x));
    }
    case kFloat:
        return Variant(-a.toDouble());
    case kCurrency: {
        std::int64_t x = a.rawInt();
        if (x == INT64_MIN)
            raiseError(ErrorKind::FloatOverflow);
        return Variant::fromCurrencyScaled(-x);
    }
    case kDate:
        return Variant::fromDate(-a.rawDouble());
    case kBool:
        return Variant(-a.toInt32());
    case kText: {
        // A text holding a 32-bit integer negates as that integer, so "5" gives the integer -5 and
        // "-2147483648" goes through the INT32_MIN case. Any other text, such as "1.5" or
        // "3000000000", is negated as a double.
        if (auto i = parseInteger(a.rawString()); i && *i >= INT32_MIN && *i <= INT32_MAX)
            return varNegate(Variant(static_cast<int>(*i)));
        return Variant(-a.toDouble());
    }
    default:
        raiseError(ErrorKind::InvalidVariantOp);
    }
}

Variant varNot(const Variant& a) {
    switch (kindOf(a)) {
    case kNull:
        return Variant::null();
    case kBool:
        return Variant(!a.rawBool());
    case kInt64:
        return Variant(static_cast<long long>(~a.toInt64()));
    case kText: {
        QString t = a.rawString().trimmed();
        // Only the words true and false, ignoring case and surrounding space, get a logical Not
        // with a Boolean result. Any other text, such as "5", is complemented as a 32-bit integer.
        if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
            return Variant(!a.toBool());
        return Variant(~a.toInt32());
    }
    case kOther:
        raiseError(ErrorKind::InvalidVariantOp);
    default:
        // Empty, Int, Float, Currency and Date are complemented bitwise as 32-bit integers.
        return Variant(~a.toInt32());
    }
}

namespace {

int sign(double d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int compareNumbers(const Variant& a, const Variant& b) {
    // Two integers or two currencies are compared by their raw 64-bit values, which is exact where
    // doubles could not tell large values apart. Every other pair is compared as doubles.
    if (a.isInteger() && b.isInteger()) {
        std::int64_t x = a.rawInt(), y = b.rawInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isCurrency() && b.isCurrency()) {
        std::int64_t x = a.rawInt(), y = b.rawInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

int varCompareSlow(const Variant& a, const Variant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    // Null is handled before Other, so a Null compared with an invalid value orders it without
    // raising.
    if (ka == kNull || kb == kNull) {
        if (ka == kb)
            return 0;
        return ka == kNull ? -1 : 1;
    }
    if (ka == kOther || kb == kOther)
        raiseError(ErrorKind::InvalidVariantOp);
    if (ka == kEmpty && kb == kEmpty)
        return 0;
    if (ka == kText && (kb == kText || kb == kEmpty))
        return sign(a.rawString().compare(kb == kEmpty ? QString() : b.rawString()));
    if (kb == kText && ka == kEmpty)
        return sign(QString().compare(b.rawString()));
    if ((ka == kBool || ka == kText) && (kb == kBool || kb == kText)) {
        // Booleans (and texts compared with them) order False below True.
        bool x = a.toBool(), y = b.toBool();
        return x == y ? 0 : (x ? 1 : -1);
    }
    if (ka == kText || kb == kText) {
        // A text against a number is read as a number.
        const Variant& text = ka == kText ? a : b;
        Variant number;
        // An integer text is read as a 64-bit integer first, so that against another integer
        // compareNumbers compares exactly. Only other texts fall back to a double.
        if (auto i = parseInteger(text.rawString()))
            number = Variant(static_cast<long long>(*i));
        else
            number = Variant(text.toDouble());
        return ka == kText ? compareNumbers(number, b) : compareNumbers(a, number);
    }
    if (ka == kBool || kb == kBool) {
        // A Boolean against a number is compared through its 32-bit integer value.
        Variant x = ka == kBool ? Variant(a.toInt32()) : a;
        Variant y = kb == kBool ? Variant(b.toInt32()) : b;
        return compareNumbers(x, y);
    }
    return compareNumbers(a, b);
}

} // namespace mb
