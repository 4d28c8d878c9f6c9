/*
 * Registers the math builtins. Each handler reads its argument as a double and computes with
 * <cmath>. Results that a finite argument turns into NaN or infinity become script errors. Round
 * and Trunc also raise a range error outside 32-bit integers.
 */
#include "engine/builtins/BuiltinFunction.h"
#include "engine/values/ScriptError.h"

#include <cmath>
#include <numbers>

namespace mb {

namespace {

// A result that a finite argument turns into NaN or infinity is an error,
// as the floating point unit of the script's platform reports it.
double checked(double argument, double result) {
    // For example, Sqrt(-1) yields NaN from a finite argument and raises InvalidOp; a NaN argument
    // passes through.
    if (std::isnan(result) && !std::isnan(argument))
        raiseError(ErrorKind::InvalidOp);
    // For example, Exp(1000) overflows to infinity and raises FloatOverflow.
    if (std::isinf(result) && std::isfinite(argument))
        raiseError(ErrorKind::FloatOverflow);
    return result;
}

std::int32_t toInt32Checked(double r) {
    // The negated test also rejects NaN. Bounds are inclusive: 3e9 raises RangeError, 2147483647.0
    // passes.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raiseError(ErrorKind::RangeError);
    return static_cast<std::int32_t>(r);
}

// A float function of the argument whose NaN or infinite results are errors.
template <double (*F)(double)> Variant floatOf(BuiltinArgs& a) {
    const double x = a.get(0).toDouble();
    return Variant(checked(x, F(x)));
}

double tangent(double x) {
    return std::sin(x) / std::cos(x);
}

// nearbyint follows the current rounding mode; under the default to-nearest-even mode Round(2.5)
// gives 2.
Variant round(BuiltinArgs& a) {
    return Variant(toInt32Checked(std::nearbyint(a.get(0).toDouble())));
}

Variant trunc(BuiltinArgs& a) {
    return Variant(toInt32Checked(std::trunc(a.get(0).toDouble())));
}

// The result stays a float, unchecked, so Int(3e9) gives 3e9.
Variant intFn(BuiltinArgs& a) {
    return Variant(std::trunc(a.get(0).toDouble()));
}

// The sign is kept: Frac(-1.75) gives -0.75.
Variant frac(BuiltinArgs& a) {
    const double x = a.get(0).toDouble();
    return Variant(x - std::trunc(x));
}

Variant abs(BuiltinArgs& a) {
    return Variant(std::fabs(a.get(0).toDouble()));
}

Variant arcTan(BuiltinArgs& a) {
    return Variant(std::atan(a.get(0).toDouble()));
}

Variant ln(BuiltinArgs& a) {
    const double x = a.get(0).toDouble();
    // Zero raises ZeroDivide before log would return minus infinity; negative arguments reach
    // checked and raise InvalidOp.
    if (x == 0)
        raiseError(ErrorKind::ZeroDivide);
    return Variant(checked(x, std::log(x)));
}

Variant pi(BuiltinArgs&) {
    return Variant(std::numbers::pi);
}

const BuiltinFunction kMath[] = {
    {"function Round(e: Extended): Integer", "ROUND", round},
    {"function Trunc(e: Extended): Integer", "TRUNC", trunc},
    {"function Int(e: Extended): Integer", "INT", intFn},
    {"function Frac(X: Extended): Extended", "FRAC", frac},
    {"function Sqrt(e: Extended): Extended", "SQRT", floatOf<std::sqrt>},
    {"function Abs(e: Extended): Extended", "ABS", abs},
    {"function Sin(e: Extended): Extended", "SIN", floatOf<std::sin>},
    {"function Cos(e: Extended): Extended", "COS", floatOf<std::cos>},
    {"function ArcTan(X: Extended): Extended", "ARCTAN", arcTan},
    {"function Tan(X: Extended): Extended", "TAN", floatOf<tangent>},
    {"function Exp(X: Extended): Extended", "EXP", floatOf<std::exp>},
    {"function Ln(X: Extended): Extended", "LN", ln},
    {"function Pi: Extended", "PI", pi},
};

} // namespace

std::span<const BuiltinFunction> mathFunctions() {
    return kMath;
}

} // namespace mb
