#include "engine/builtins/BuiltinFunction.h"
#include "engine/builtins/TextToNumber.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

namespace mb {

namespace {

Variant intToStr(BuiltinArgs& a) {
    return Variant(QString::number(a.get(0).toInt64()));
}

Variant floatToStr(BuiltinArgs& a) {
    return Variant(formatGeneral(a.get(0).toDouble(), 15));
}

Variant dateToStr(BuiltinArgs& a) {
    return Variant(dateToText(a.get(0).toDouble()));
}

Variant timeToStr(BuiltinArgs& a) {
    return Variant(timeToText(a.get(0).toDouble()));
}

Variant dateTimeToStr(BuiltinArgs& a) {
    return Variant(dateTimeToText(a.get(0).toDouble()));
}

Variant boolToStr(BuiltinArgs& a) {
    return Variant(a.get(0).toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
}

Variant strToInt(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    if (auto v = textToInt32(s))
        return Variant(*v);
    raiseError(ErrorKind::InvalidInteger, s);
}

Variant strToInt64(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    if (auto v = textToInt64(s))
        return Variant(static_cast<long long>(*v));
    raiseError(ErrorKind::InvalidInteger, s);
}

Variant strToFloat(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    if (auto v = textToFloat(s))
        return Variant(*v);
    raiseError(ErrorKind::InvalidFloat, s);
}

Variant strToDate(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    if (auto v = textToDate(s))
        return Variant::fromDate(*v);
    raiseError(ErrorKind::InvalidDate, s);
}

Variant strToTime(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    if (auto v = textToTime(s))
        return Variant::fromDate(*v);
    raiseError(ErrorKind::InvalidDate, s);
}

Variant strToDateTime(BuiltinArgs& a) {
    const QString s = a.get(0).toString();
    if (auto v = textToDateTime(s))
        return Variant::fromDate(*v);
    raiseError(ErrorKind::InvalidDate, s);
}

Variant strToBool(BuiltinArgs& a) {
    return Variant(a.get(0).toBool());
}

Variant varToStr(BuiltinArgs& a) {
    const Variant v = a.get(0);
    return Variant(v.isNull() ? QString() : v.toString());
}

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
    {"function StrToDate(s: String): Extended", "STRTODATE", strToDate},
    {"function StrToTime(s: String): Extended", "STRTOTIME", strToTime},
    {"function StrToDateTime(s: String): Extended", "STRTODATETIME", strToDateTime},
    {"function StrToBool(const S: string): Boolean;", "STRTOBOOL", strToBool},
};

} // namespace

std::span<const BuiltinFunction> convFunctions() {
    return kConv;
}

} // namespace mb
