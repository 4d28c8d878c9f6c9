/*
 * Converts any value written to a field into the single Variant kind that its value class stores,
 * and turns stored values back into text or a Variant when they are read. storedValue normalizes
 * on write, and textOfValue and variantOfValue serve reads. compareStored orders two stored
 * values, so filters and searches work on what storedValue produced. Dates keep the day as the
 * whole part of a double and the time of day as its fraction.
 */
#include "engine/modules/data/FieldValues.h"

#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

#include <cmath>

namespace mb {

namespace {

// A text goes through the parser for its own class and raises InvalidDate when it does not parse;
// any other value is taken as a number and checked by Variant::checkedDate.
double dateOf(const Variant& v, ValueClass cls) {
    if (v.isString()) {
        const QString text = v.rawString();
        std::optional<double> d = cls == ValueClass::Date   ? textToDate(text)
                                  : cls == ValueClass::Time ? textToTime(text)
                                                            : textToDateTime(text);
        if (!d)
            raiseError(ErrorKind::InvalidDate, text);
        return *d;
    }
    return Variant::checkedDate(v.toDouble());
}

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

bool isTextClass(ValueClass cls) {
    return cls == ValueClass::Text || cls == ValueClass::Memo || cls == ValueClass::Bytes;
}

Variant storedValue(ValueClass cls, const Variant& value) {
    if (value.isEmptyOrNull())
        return Variant::null();
    // A blank text such as "  " written to a number, Boolean or date field means no value rather
    // than a conversion error; the text classes and Any keep it as written.
    if (!isTextClass(cls) && cls != ValueClass::Any && value.isString() &&
        value.rawString().trimmed().isEmpty())
        return Variant::null();
    switch (cls) {
    case ValueClass::Text:
    case ValueClass::Memo:
    case ValueClass::Bytes:
        if (value.isBool())
            return Variant(boolText(value.rawBool()));
        return Variant(value.toString());
    case ValueClass::Integer:
        return Variant(value.toInt32());
    case ValueClass::Largeint:
        return Variant(static_cast<long long>(value.toInt64()));
    case ValueClass::Float:
        return Variant(value.toDouble());
    case ValueClass::Currency:
        return Variant::fromCurrencyScaled(value.toCurrencyScaled());
    case ValueClass::Boolean:
        return Variant(value.toBool());
    case ValueClass::Date:
        // floor drops the time part, so 45000.75 is stored as 45000.0.
        return Variant::fromDate(std::floor(dateOf(value, cls)));
    case ValueClass::Time: {
        const double t = dateOf(value, cls);
        // Only the fraction is kept, made positive: 2.25 gives 0.25, and -2.25 also gives 0.25.
        return Variant::fromDate(std::fabs(t - std::trunc(t)));
    }
    case ValueClass::DateTime:
        return Variant::fromDate(dateOf(value, cls));
    case ValueClass::Any:
        return value;
    }
    return value;
}

QString textOfValue(ValueClass cls, const Variant& stored) {
    if (stored.isEmptyOrNull())
        return QString();
    switch (cls) {
    case ValueClass::Boolean:
        return boolText(stored.toBool());
    case ValueClass::Date:
        return dateToText(stored.toDouble());
    case ValueClass::Time:
        return timeToText(stored.toDouble());
    case ValueClass::DateTime:
        return dateTimeToText(stored.toDouble());
    default:
        return stored.toString();
    }
}

Variant variantOfValue(ValueClass, const Variant& stored) {
    // Empty becomes Null; Null and every other stored value pass through as they are.
    return stored.isEmpty() ? Variant::null() : stored;
}

} // namespace mb

namespace mb {

int compareStored(ValueClass cls, const Variant& a, const Variant& b, bool caseInsensitive) {
    // A three-way result built only from operator<, so one lambda serves integers, scaled currency
    // and doubles.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (cls) {
    case ValueClass::Text:
    case ValueClass::Memo:
    case ValueClass::Bytes:
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case ValueClass::Integer:
    case ValueClass::Largeint:
        return order(a.toInt64(), b.toInt64());
    case ValueClass::Currency:
        return order(a.toCurrencyScaled(), b.toCurrencyScaled());
    case ValueClass::Boolean:
        return order(static_cast<int>(a.toBool()), static_cast<int>(b.toBool()));
    case ValueClass::Any:
        // Any can hold mixed kinds: two numeric values compare by number, and otherwise both are
        // compared as text in the requested case mode.
        if (!(a.isNumeric() && b.isNumeric()))
            return a.toString().compare(b.toString(),
                                        caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return order(a.toDouble(), b.toDouble());
    default:
        // Float, Date, Time and DateTime all compare as doubles.
        return order(a.toDouble(), b.toDouble());
    }
}

} // namespace mb
