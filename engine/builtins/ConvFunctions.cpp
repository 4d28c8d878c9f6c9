/*
 * Bodies of the conversion built-ins between numbers, dates, booleans and text, and the table
 * pairing each body with its declaration and dispatch name. Each body reads its argument at index
 * 0; the StrTo family shares one parse-or-raise helper, and the three date readers are one
 * template instantiated per reader function.
 */
#include "engine/builtins/BuiltinFunction.h"
#include "engine/values/NumberText.h"
#include "engine/builtins/TextToNumber.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

namespace mb {

namespace {

Variant intToStr(BuiltinArgs& a) {
    Variant copy;
    // view avoids a copy when the caller holds the argument; `copy` is filled only when it does
    // not.
    const Variant& v = a.view(0, copy);
    // An Int32 formats straight from its raw value; every other kind goes through toInt64 first.
    if (v.isInt32())
        return Variant(integerText(v.rawInt()));
    return Variant(integerText(v.toInt64()));
}

Variant floatToStr(BuiltinArgs& a) {
    // General format with 15 significant digits.
    return Variant(formatGeneral(a.get(0).toDouble(), 15));
}

Variant dateToStr(BuiltinArgs& a) {
    return Variant(dateToText(Variant::checkedDate(a.get(0).toDouble())));
}

Variant timeToStr(BuiltinArgs& a) {
    return Variant(timeToText(Variant::checkedDate(a.get(0).toDouble())));
}

Variant dateTimeToStr(BuiltinArgs& a) {
    return Variant(dateTimeToText(Variant::checkedDate(a.get(0).toDouble())));
}

Variant boolToStr(BuiltinArgs& a) {
    // True gives the text "-1" and false "0", not words.
    return Variant(a.get(0).toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
}

// The argument's text read by parse, as a value made by make; a text that
// does not read raises the error of its kind.
template <class Parse, class Make> Variant parsed(BuiltinArgs& a, ErrorKind error, Parse parse, Make make) {
    const QString s = a.get(0).toString();
    // An empty optional from parse means the text did not read; raiseError then gets the error
    // kind and the offending text.
    if (auto v = parse(s))
        return make(*v);
    raiseError(error, s);
}

Variant strToInt(BuiltinArgs& a) {
    return parsed(a, ErrorKind::InvalidInteger, textToInt32, [](std::int32_t v) { return Variant(v); });
}

Variant strToInt64(BuiltinArgs& a) {
    return parsed(a, ErrorKind::InvalidInteger, textToInt64,
                  [](std::int64_t v) { return Variant(static_cast<long long>(v)); });
}

Variant strToFloat(BuiltinArgs& a) {
    return parsed(
        a, ErrorKind::InvalidFloat, [](const QString& s) { return textToFloat(s); },
        [](double v) { return Variant(v); });
}

// The reader is a template argument, so StrToDate, StrToTime and StrToDateTime each get their own
// body with no stored pointer; the current formatSettings are read on every call.
template <std::optional<double> (*Read)(const QString&, const FormatSettings&)>
Variant strToDateValue(BuiltinArgs& a) {
    return parsed(
        a, ErrorKind::InvalidDate, [](const QString& s) { return Read(s, formatSettings()); },
        [](double v) { return Variant::fromDate(v); });
}

Variant strToBool(BuiltinArgs& a) {
    // No text parsing here: the Variant's own toBool decides.
    return Variant(a.get(0).toBool());
}

Variant varToStr(BuiltinArgs& a) {
    const Variant v = a.get(0);
    // A null Variant gives an empty string rather than whatever its toString would give.
    return Variant(v.isNull() ? QString() : v.toString());
}

// Declarations are registered verbatim, trailing semicolons included where present; the trailing
// true on VarToStr hands it to the Other dispatcher.
const BuiltinFunction kConv[] = {
    {"function IntToStr(i: Integer): String", "INTTOSTR", intToStr},
    {"function FloatToStr(e: Extended): String", "FLOATTOSTR", floatToStr},
    {"function DateToStr(e: Extended): String", "DATETOSTR", dateToStr},
    {"function TimeToStr(e: Extended): String", "TIMETOSTR", timeToStr},
    {"function DateTimeToStr(e: Extended): String", "DATETIMETOSTR", dateTimeToStr},
    {"function BoolToStr(B: Boolean): string;", "BOOLTOSTR", boolToStr},
    {"function VarToStr(v: Variant): String", "VARTOSTR", varToStr, true},
    {"function StrToInt(s: String): Integer", "STRTOINT", strToInt},
    {"function StrToInt64(s: String): Int64", "STRTOINT64", strToInt64},
    {"function StrToFloat(s: String): Extended", "STRTOFLOAT", strToFloat},
    {"function StrToDate(s: String): Extended", "STRTODATE", strToDateValue<textToDate>},
    {"function StrToTime(s: String): Extended", "STRTOTIME", strToDateValue<textToTime>},
    {"function StrToDateTime(s: String): Extended", "STRTODATETIME", strToDateValue<textToDateTime>},
    {"function StrToBool(const S: string): Boolean;", "STRTOBOOL", strToBool},
};

} // namespace

std::span<const BuiltinFunction> convFunctions() {
    return kConv;
}

} // namespace mb
