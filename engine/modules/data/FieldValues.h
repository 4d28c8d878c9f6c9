#pragma once

// How a field's value is kept and read: each value class stores one kind of
// Variant (Null for no value), and every value written is converted to it.
// Texts go both ways in the current format settings.

#include "engine/modules/data/FieldTypes.h"
#include "engine/values/Variant.h"

namespace mb {

// The value as the class stores it; Empty and Null give Null. A text that
// does not convert raises the conversion error; an empty text for a
// non-text class gives Null.
Variant storedValue(ValueClass cls, const Variant& value);
// The stored value as text: '' for Null, numbers and dates in the current
// format settings, Booleans "True" and "False".
QString textOfValue(ValueClass cls, const Variant& stored);
// The stored value as the Variant that AsVariant returns (dates as dates,
// currency as currency).
Variant variantOfValue(ValueClass cls, const Variant& stored);
// Whether the class holds text (compared as text by filters and Locate).
bool isTextClass(ValueClass cls);

} // namespace mb

namespace mb {

// The order of two stored values of the class (neither Null): negative,
// zero or positive. Texts compare by code units, optionally ignoring case.
int compareStored(ValueClass cls, const Variant& a, const Variant& b, bool caseInsensitive);

} // namespace mb
