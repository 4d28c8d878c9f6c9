// Format, FormatFloat, FormatDateTime and FormatMaskText as scripts call
// them: any picture, with extreme arguments, in two sets of locale settings.
#include "FuzzSupport.h"

#include "engine/builtins/BuiltinFunctions.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/FormatSettings.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Arguments over a vector. Reading past the end gives an empty Variant and writing past it is
// ignored, so a builtin that asks for more arguments than were given never reads out of range.
class Args : public mb::BuiltinArgs {
public:
    explicit Args(std::vector<mb::Variant> values) : values_(std::move(values)) {}
    mb::Variant get(int index) const override {
        return index < static_cast<int>(values_.size()) ? values_[static_cast<std::size_t>(index)] : mb::Variant();
    }
    void set(int index, const mb::Variant& value) override {
        if (index < static_cast<int>(values_.size()))
            values_[static_cast<std::size_t>(index)] = value;
    }

private:
    std::vector<mb::Variant> values_;
};

// Edge values: signed zeros, a subnormal, the double limits, both infinities, NaN, and large or
// fractional values.
const double kReals[] = {0.0,
                         -0.0,
                         0.5,
                         -0.5,
                         1e-320,
                         DBL_MIN,
                         DBL_MAX,
                         -DBL_MAX,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(),
                         9007199254740993.0,
                         1e15,
                         1e16,
                         1e300,
                         -693594.0,
                         -693595.5,
                         2958465.99999999,
                         2958466.0,
                         1e10,
                         -1e10,
                         9.2233720368547758e18,
                         0.1,
                         999999999999999.5};

// The 32- and 64-bit limits and a few ordinary values.
const std::int64_t kIntegers[] = {0,         1,          -1,        INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN,
                                  UINT32_MAX, 1000000000, -99999999, 255,       -2147483647LL - 2};

// Six kinds of argument: picked or fuzzed reals, picked integers, text, booleans and any 64-bit
// value.
mb::Variant argument(fuzz::Input& in) {
    switch (in.byte() % 6) {
    case 0:
        return mb::Variant(in.pick(kReals));
    case 1:
        return mb::Variant(in.real());
    case 2: {
        const std::int64_t v = in.pick(kIntegers);
        // Values that fit 32 bits become int, the rest long long. For example, INT32_MAX stays int
        // while UINT32_MAX becomes long long.
        return v >= INT32_MIN && v <= INT32_MAX ? mb::Variant(static_cast<int>(v))
                                                : mb::Variant(static_cast<long long>(v));
    }
    case 3:
        return mb::Variant(QString::fromUtf8(in.chunk(32)));
    case 4:
        return mb::Variant(in.flag());
    default:
        // The unsigned value is cast, so values above INT64_MAX arrive negative.
        return mb::Variant(static_cast<long long>(in.u64()));
    }
}

// English settings with the decimal and thousand separators swapped, a dot as date separator, and
// a euro currency with no decimals. Pictures then meet settings where ',' is the decimal point.
mb::FormatSettings commaSettings() {
    mb::FormatSettings fs = mb::FormatSettings::english();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    fs.CurrencyString = QStringLiteral("€");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 15;
    fs.CurrencyDecimals = 0;
    return fs;
}

// The search uses the exact registered name. A function marked answeredByOther is dispatched under
// Other, not under its own category.
mb::BuiltinCategory categoryOf(const char* name) {
    for (const mb::BuiltinCategoryInfo& category : mb::builtinCategories())
        for (const mb::BuiltinFunction& f : category.functions)
            if (QLatin1StringView(f.name) == QLatin1StringView(name))
                return f.answeredByOther ? mb::BuiltinCategory::Other : category.id;
    // Reached only when no registered builtin has the name.
    fuzz::check(false, "the format functions are registered");
    return mb::BuiltinCategory::Other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    static const char* const kNames[] = {"FORMAT", "FORMATFLOAT", "FORMATDATETIME", "FORMATMASKTEXT"};
    // The later name == kNames[...] tests compare pointers, which holds because name is always
    // taken from this same array.
    const char* name = kNames[in.byte() % 4];
    const bool comma = in.flag();
    const QString picture = QString::fromUtf8(in.untilNul());
    std::vector<mb::Variant> args{mb::Variant(picture)};
    // FORMAT gets zero to seven arguments as one list, FORMATMASKTEXT gets the rest of the input
    // as text, and the other two get one argument.
    if (name == kNames[0]) {
        std::vector<mb::Variant> items;
        for (int n = in.byte() % 8; n > 0; --n)
            items.push_back(argument(in));
        args.push_back(mb::Variant::fromList(std::move(items)));
    } else if (name == kNames[3]) {
        args.push_back(mb::Variant(QString::fromUtf8(in.rest())));
    } else {
        args.push_back(argument(in));
    }
    // The settings are global, so they are set on every input; otherwise the previous input's
    // choice would carry over.
    mb::setFormatSettings(comma ? commaSettings() : mb::FormatSettings::english());
    Args list(std::move(args));
    // Only ScriptError is caught. Any other exception leaves the function and shows up as a
    // finding.
    try {
        (void)mb::dispatchBuiltin(categoryOf(name), QString::fromLatin1(name), list);
    } catch (const mb::ScriptError&) {
        // EConvertError and the like are what scripts see for a bad picture.
    }
    return 0;
}
