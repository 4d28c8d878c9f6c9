/*
 * Converts between typed arguments and values in both directions. VarRecToVariantValue reads one
 * argument by its kind, and VariantArrayToVarRecs turns each element of an array's first dimension
 * into an argument. FreeVarRecs only empties the list.
 */
#include "engine/language/VarRecs.h"

namespace mb {

Variant VarRecToVariantValue(const TVarRec& rec) {
    switch (rec.kind) {
    case TVarRec::Integer:
        return Variant(rec.integer);
    case TVarRec::Object:
        return Variant::fromObject(rec.object);
    case TVarRec::Boolean:
        return Variant(rec.boolean);
    // Every character and string kind is read from text, so a character arrives as a one-character
    // text.
    case TVarRec::Char:
    case TVarRec::WideChar:
    case TVarRec::ShortString:
    case TVarRec::AnsiString:
    case TVarRec::WideString:
    case TVarRec::UnicodeString:
        return Variant(rec.text);
    case TVarRec::Extended:
        return Variant(rec.extended);
    case TVarRec::Variant_:
        return rec.variant;
    case TVarRec::Int64:
        return Variant(static_cast<long long>(rec.int64));
    // Other gives Null.
    default:
        return Variant::null();
    }
}

TVarRecArray VariantArrayToVarRecs(const Variant& values) {
    TVarRecArray recs;
    if (!values.isArray())
        return recs;
    // The bounds of dimension 1 are inclusive, so an array from 0 to 2 gives three arguments.
    const int low = values.arrayLowBound(1);
    const int high = values.arrayHighBound(1);
    for (int i = low; i <= high; ++i) {
        const Variant& v = values.arrayElement(i);
        TVarRec r;
        switch (v.kind()) {
        case ValueKind::Int:
            r.kind = TVarRec::Integer;
            r.integer = static_cast<std::int32_t>(v.rawInt());
            break;
        case ValueKind::Float:
        case ValueKind::Currency:
        case ValueKind::Date:
            r.kind = TVarRec::Extended;
            r.extended = v.toDouble();
            break;
        case ValueKind::Text:
            // Texts stay whole whatever their tag.
            r.kind = v.varType() == varUString  ? TVarRec::UnicodeString
                     : v.varType() == varOleStr ? TVarRec::WideString
                                                : TVarRec::AnsiString;
            r.text = v.rawString();
            break;
        case ValueKind::Bool:
            r.kind = TVarRec::Boolean;
            r.boolean = v.rawBool();
            break;
        case ValueKind::Int64:
            // A long-word value is passed as a 32-bit Integer; other 64-bit values keep their
            // width.
            if (v.varType() == varLongWord) {
                r.kind = TVarRec::Integer;
                r.integer = static_cast<std::int32_t>(v.rawInt());
            } else {
                r.kind = TVarRec::Int64;
                r.int64 = v.rawInt();
            }
            break;
        default:
            // A nested variant is copied whole; any other kind gives an Integer 0, so the list
            // still holds one argument per element.
            if (v.varType() == varVariant) {
                r.kind = TVarRec::Variant_;
                r.variant = v;
            } else {
                r.kind = TVarRec::Integer;
                r.integer = 0;
            }
            break;
        }
        recs.push_back(std::move(r));
    }
    return recs;
}

void FreeVarRecs(TVarRecArray& recs) {
    recs.clear();
}

} // namespace mb
