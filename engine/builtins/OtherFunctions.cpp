/*
 * Provides the script's general built-ins as entries of the table kOther, which otherFunctions
 * hands out. Each body reads its arguments by position through BuiltinArgs and writes var
 * arguments back with set, and each procedure returns Variant(0). Random and Randomize share one
 * generator that is created on first use and guarded by a mutex. Until Randomize reseeds it, the
 * generator gives the same sequence on every run.
 */
#include "engine/builtins/BuiltinFunction.h"
#include "engine/builtins/ShowMessageHook.h"
#include "engine/builtins/TextToNumber.h"
#include "engine/values/ScriptError.h"
#include "engine/values/VariantOps.h"
#include "shared/locale/DateTimeText.h"
#include "shared/paths/FilePaths.h"

#include <chrono>
#include <mutex>
#include <random>

namespace mb {

namespace {

// The generator behind Random: a fixed sequence until Randomize seeds it.
struct RandomSource {
    // Every use of engine holds this lock, because Random advances the generator's state and
    // Randomize replaces it.
    std::mutex lock;
    // A fixed seed, so a script that never calls Randomize sees the same numbers on every run.
    std::mt19937_64 engine{0x5EEDu};
};

// A function-local static is created on its first call, and C++ makes that creation thread-safe.
RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

// Argument 1 is the step named in the declaration in kOther. The sum from varAdd replaces the var
// argument 0.
Variant inc(BuiltinArgs& a) {
    a.set(0, varAdd(a.get(0), a.get(1)));
    return Variant(0);
}

Variant dec(BuiltinArgs& a) {
    a.set(0, varSub(a.get(0), a.get(1)));
    return Variant(0);
}

// Never returns: the argument's text becomes the ScriptError's message.
Variant raiseException(BuiltinArgs& a) {
    throw ScriptError(a.get(0).toString());
}

// A null argument is shown as empty text, not as whatever toString yields for null.
QString textOf(const Variant& v) {
    return v.isNull() ? QString() : v.toString();
}

Variant showMessageFn(BuiltinArgs& a) {
    showMessage(textOf(a.get(0)));
    return Variant(0);
}

Variant randomize(BuiltinArgs&) {
    RandomSource& r = randomSource();
    std::lock_guard guard(r.lock);
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Clock ticks XOR a random_device draw, so two seeds still differ when the clock reads the
    // same value twice.
    r.engine.seed(static_cast<std::uint64_t>(ticks) ^ std::random_device{}());
    return Variant(0);
}

Variant random(BuiltinArgs&) {
    RandomSource& r = randomSource();
    std::lock_guard guard(r.lock);
    // 53 random bits: every double of [0, 1) that the grid holds, never 1.
    return Variant(static_cast<double>(r.engine() >> 11) * 0x1.0p-53);
}

// ValidInt uses the same reader as StrToInt. "$FFFFFFFF" is therefore valid (a 32-bit pattern),
// while "4294967295" is not: it is above INT32_MAX and is not hexadecimal.
Variant validInt(BuiltinArgs& a) {
    return Variant(textToInt32(a.get(0).toString()).has_value());
}

Variant validFloat(BuiltinArgs& a) {
    return Variant(textToFloat(a.get(0).toString()).has_value());
}

Variant validDate(BuiltinArgs& a) {
    const Variant v = a.get(0);
    // A true date value is first written as text with dateToText and then read back, so it passes
    // the same text test as a string would.
    const QString text = v.isDate() ? dateToText(v.rawDouble()) : v.toString();
    return Variant(textToDate(text).has_value());
}

Variant extractFilePath(BuiltinArgs& a) {
    return Variant(ExtractFilePath(a.get(0).toString()));
}

// Bounds is a flat list of low/high pairs: [0, 9, 1, 3] gives a two-dimensional array 0..9 by
// 1..3. An empty list, a list of odd length, or a type outside 0..varTypeMask raises ArrayCreate.
Variant varArrayCreate(BuiltinArgs& a) {
    const Variant bounds = a.get(0);
    const int typ = a.get(1).toInt32();
    const int n = bounds.isArray() ? bounds.arrayElementCount() : 0;
    if (n == 0 || n % 2 != 0 || typ < 0 || typ > varTypeMask)
        raiseError(ErrorKind::ArrayCreate);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i + 1 < n; i += 2)
        pairs.emplace_back(bounds.arrayFlat(i).toInt32(), bounds.arrayFlat(i + 1).toInt32());
    return Variant::createArray(pairs, static_cast<std::uint16_t>(typ));
}

Variant varType(BuiltinArgs& a) {
    return Variant(static_cast<int>(a.get(0).varType()));
}

// Each entry holds the declaration the script sees, the uppercase name used for lookup, and the
// body.
const BuiltinFunction kOther[] = {
    {"procedure Inc(var i: Integer; incr: Integer = 1)", "INC", inc},
    {"procedure Dec(var i: Integer; decr: Integer = 1)", "DEC", dec},
    {"procedure RaiseException(Param: String)", "RAISEEXCEPTION", raiseException},
    {"procedure ShowMessage(Msg: Variant)", "SHOWMESSAGE", showMessageFn},
    {"procedure Randomize", "RANDOMIZE", randomize},
    {"function Random: Extended", "RANDOM", random},
    {"function ValidInt(cInt: String): Boolean", "VALIDINT", validInt},
    {"function ValidFloat(cFlt: String): Boolean", "VALIDFLOAT", validFloat},
    {"function ValidDate(cDate: String): Boolean", "VALIDDATE", validDate},
    {"function ExtractFilePath(const FileName: string): string;", "EXTRACTFILEPATH", extractFilePath},
    {"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", "VARARRAYCREATE", varArrayCreate},
    {"function VarType(V: Variant): Integer", "VARTYPE", varType},
};

} // namespace

// The span points at a static table, so it stays valid for the program's whole lifetime.
std::span<const BuiltinFunction> otherFunctions() {
    return kOther;
}

} // namespace mb
