#pragma once

#include "engine/values/Variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mb {

class ScriptObject;

// A typed argument: the form in which the formatter of Format takes its
// arguments and in which event bridges hand over an event's arguments.
struct TVarRec {
    enum Kind {
        Integer,
        Boolean,
        Char,
        WideChar,
        Extended,
        ShortString,
        AnsiString,
        WideString,
        UnicodeString,
        Variant_,
        Int64,
        Object,
        Other
    };
    Kind kind = Other;
    std::int32_t integer = 0;
    std::int64_t int64 = 0;
    bool boolean = false;
    double extended = 0;
    QString text; // characters and every string kind
    Variant variant;
    ScriptObject* object = nullptr;

    static TVarRec ofObject(ScriptObject* o) {
        TVarRec r;
        r.kind = Object;
        r.object = o;
        return r;
    }
    static TVarRec ofInt(std::int32_t i) {
        TVarRec r;
        r.kind = Integer;
        r.integer = i;
        return r;
    }
    static TVarRec ofBool(bool b) {
        TVarRec r;
        r.kind = Boolean;
        r.boolean = b;
        return r;
    }
    static TVarRec ofFloat(double d) {
        TVarRec r;
        r.kind = Extended;
        r.extended = d;
        return r;
    }
    // A character as the one-character text the handler receives.
    static TVarRec ofChar(QChar c) {
        TVarRec r;
        r.kind = WideChar;
        r.text = QString(c);
        return r;
    }
};
using TVarRecArray = std::vector<TVarRec>;

// A typed argument as a value: integers and objects as 32-bit integers (an
// object as its handle), texts of every kind as text, extended as float,
// 64-bit integers as such, a variant as a copy; anything else Null.
Variant VarRecToVariantValue(const TVarRec& rec);
// The elements of a one-dimensional array as typed arguments: integers of up
// to 32 bits -> Integer; single, double, currency, date -> Extended; OLE
// texts -> WideString and ANSI texts -> AnsiString (whole: nothing is cut);
// Boolean; nested variants -> Variant; 64-bit -> Int64; Unicode text ->
// UnicodeString; anything else an Integer 0. Anything but an array gives no
// arguments.
TVarRecArray VariantArrayToVarRecs(const Variant& values);
// Releases the list (values own their storage; kept for symmetry).
void FreeVarRecs(TVarRecArray& recs);

} // namespace mb
