/*
 * Implements the script value type. It is a tagged union (type_ and u_) that holds an integer, a
 * float, a date, a currency, a shared QString or a reference-counted array, plus mark_, which
 * flags an integer as an object handle. Copies share texts through QString and arrays through
 * VarArrayData::refs; an array is copied only when a holder writes to it (detachedArray).
 * Conversions go through kind(), which groups the tags, and raise ScriptErrors when they fail.
 * Releasing a value gives short texts back to TextMemory and frees arrays through freeArrayData,
 * which limits native stack use for deeply nested arrays.
 */
#include "engine/values/Variant.h"

#include "engine/objects/ObjectHandles.h"
#include "engine/values/NumberText.h"
#include "engine/values/ScriptError.h"
#include "engine/values/TextAppend.h"
#include "engine/values/TextMemory.h"
#include "shared/locale/DateTimeText.h"
#include "shared/locale/FormatSettings.h"

#include <cmath>
#include <limits>

namespace mb {

// ---- lifetime ---------------------------------------------------------------

namespace {

// Freeing an array frees the arrays it alone holds, and so on down: a chain
// built by V := [V] in a loop is as deep as the loop was long. Below a few
// levels the arrays still to free wait in a list that the outermost free
// works through, so that no depth of nesting exhausts the native stack.
constexpr int kNestedFreesInline = 16;
thread_local int tFreeDepth = 0;
thread_local std::vector<VarArrayData*> tFreeLater;

// Frees an array whose last reference was dropped. The first 16 nested frees run inline, and
// deeper ones are queued in tFreeLater. The outermost call (depth 1) drains the queue after its
// own delete, so native stack depth stays bounded however long the chain is. If the queue cannot
// grow, the array is freed inline instead.
void freeArrayData(VarArrayData* data) noexcept {
    if (tFreeDepth >= kNestedFreesInline) {
        try {
            tFreeLater.push_back(data);
            return;
        } catch (...) {
            // No memory for the list: freed here after all.
        }
    }
    ++tFreeDepth;
    delete data;
    // Only the outermost call drains the queue. Each queued delete may queue more entries, which
    // the same loop then picks up.
    if (tFreeDepth == 1) {
        while (!tFreeLater.empty()) {
            VarArrayData* next = tFreeLater.back();
            tFreeLater.pop_back();
            delete next;
        }
    }
    --tFreeDepth;
}

} // namespace

// Fills this value from other: a text shares other's buffer, an array takes one more reference,
// and any other kind copies the integer member of the union.
void Variant::copyFrom(const Variant& other) {
    if (other.isString()) {
        new (&u_.s) QString(other.u_.s);
    } else if (other.isArray()) {
        u_.a = other.u_.a;
        u_.a->refs.fetch_add(1, std::memory_order_relaxed);
    } else {
        u_.i = other.u_.i;
    }
}

// Text to text assigns the QString in place, without going through releaseSlow. mark_ is cleared
// because a text carries no handle.
Variant& Variant::assignSlow(const Variant& other) {
    if (this == &other)
        return *this;
    if (isString() && other.isString()) {
        u_.s = other.u_.s;
        type_ = other.type_;
        mark_ = false;
        return *this;
    }
    // Every other case copies first and then moves the copy in. This keeps other intact even when
    // it lives inside an array that releasing this value would free.
    Variant copy(other);
    *this = std::move(copy);
    return *this;
}

// Releases what the value holds and leaves it Empty. A text that is alone in its buffer gives its
// block to TextMemory; recycleText then nulls the QString, so its destructor has nothing to free.
// An array is freed by whichever holder drops the last reference, and acq_rel makes the other
// holders' writes visible to that free.
void Variant::releaseSlow() noexcept {
    if (isString()) {
        recycleText(u_.s);
        u_.s.~QString();
    } else if (isArray()) {
        if (u_.a->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            freeArrayData(u_.a);
    }
    type_ = varEmpty;
    owns_ = false;
    u_.i = 0;
}

// ---- construction -----------------------------------------------------------

namespace {

bool isIntegerTag(std::uint16_t tag) {
    switch (tag) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

bool isStringTag(std::uint16_t tag) {
    return tag == varUString || tag == varString || tag == varOleStr;
}

} // namespace

// True for the integer tags of at most 32 bits, varLongWord included.
bool Variant::isSmallInteger() const noexcept {
    return isIntegerTag(type_) && type_ != varInt64 && type_ != varUInt64;
}

namespace {

// The range of an integer tag.
void tagRange(std::uint16_t tag, std::int64_t& lo, std::int64_t& hi) {
    switch (tag) {
    case varSmallint:
        lo = INT16_MIN;
        hi = INT16_MAX;
        break;
    case varShortInt:
        lo = INT8_MIN;
        hi = INT8_MAX;
        break;
    case varByte:
        lo = 0;
        hi = UINT8_MAX;
        break;
    case varWord:
        lo = 0;
        hi = UINT16_MAX;
        break;
    case varLongWord:
        lo = 0;
        hi = UINT32_MAX;
        break;
    case varInteger:
        lo = INT32_MIN;
        hi = INT32_MAX;
        break;
    // Values are kept in a signed 64-bit member, so UInt64 is limited to the non-negative half.
    case varUInt64:
        lo = 0;
        hi = INT64_MAX;
        break;
    default:
        lo = INT64_MIN;
        hi = INT64_MAX;
        break;
    }
}

} // namespace

// Values are narrowed to the tag's width by wrapping, without any check: 300 as varByte becomes
// 44, and 200 as varShortInt becomes -56. A tag that is not an integer's makes an Int64. asType
// checks ranges before it comes here.
Variant Variant::fromInteger(std::uint16_t tag, std::int64_t value) {
    Variant v;
    v.type_ = isIntegerTag(tag) ? tag : static_cast<std::uint16_t>(varInt64);
    switch (v.type_) {
    case varSmallint:
        value = static_cast<std::int16_t>(value);
        break;
    case varShortInt:
        value = static_cast<std::int8_t>(value);
        break;
    case varByte:
        value = static_cast<std::uint8_t>(value);
        break;
    case varWord:
        value = static_cast<std::uint16_t>(value);
        break;
    case varLongWord:
        value = static_cast<std::uint32_t>(value);
        break;
    case varInteger:
        value = static_cast<std::int32_t>(value);
        break;
    default:
        break;
    }
    v.u_.i = value;
    return v;
}

Variant Variant::fromSingle(float f) {
    Variant v;
    v.type_ = varSingle;
    v.u_.d = f;
    return v;
}

Variant Variant::fromDate(double days) {
    Variant v;
    v.type_ = varDate;
    v.u_.d = days;
    return v;
}

Variant Variant::fromCurrencyScaled(std::int64_t scaled) {
    Variant v;
    v.type_ = varCurrency;
    v.u_.i = scaled;
    return v;
}

Variant Variant::fromCurrency(double value) {
    // Scales to ten-thousandths, rounding to nearest with ties to even in the default rounding
    // mode, so 1.23456 becomes 12346. The bound is 2^63, the first value that does not fit an
    // int64. NaN and infinities also raise FloatOverflow.
    double scaled = std::nearbyint(value * 10000.0);
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18)
        raiseError(ErrorKind::FloatOverflow);
    return fromCurrencyScaled(static_cast<std::int64_t>(scaled));
}

Variant Variant::fromString(QString s, std::uint16_t tag) {
    Variant v(std::move(s));
    if (isStringTag(tag))
        v.type_ = tag;
    return v;
}

Variant Variant::fromObject(ScriptObject* object) {
    // A null object becomes the plain integer 0, without the handle mark.
    if (object == nullptr)
        return Variant(0);
    return fromHandle(ObjectHandles::handleOf(object));
}

Variant Variant::fromHandle(std::uint32_t handle) {
    Variant v(static_cast<int>(handle));
    // The mark tells toObject that this integer is a handle. Handle 0 stays a plain 0.
    v.mark_ = handle != 0;
    return v;
}

// ---- conversions ------------------------------------------------------------

QString Variant::typeName(std::uint16_t tag) {
    // An array tag is named after its element type: varArray | varInteger gives "Array Integer".
    if (tag & varArray)
        return QStringLiteral("Array ") + typeName(tag & varTypeMask);
    switch (tag) {
    case varEmpty:
        return QStringLiteral("Empty");
    case varNull:
        return QStringLiteral("Null");
    case varSmallint:
        return QStringLiteral("SmallInt");
    case varInteger:
        return QStringLiteral("Integer");
    case varSingle:
        return QStringLiteral("Single");
    case varDouble:
        return QStringLiteral("Double");
    case varCurrency:
        return QStringLiteral("Currency");
    case varDate:
        return QStringLiteral("Date");
    case varOleStr:
        return QStringLiteral("OleStr");
    case varBoolean:
        return QStringLiteral("Boolean");
    case varVariant:
        return QStringLiteral("Variant");
    case varShortInt:
        return QStringLiteral("ShortInt");
    case varByte:
        return QStringLiteral("Byte");
    case varWord:
        return QStringLiteral("Word");
    case varLongWord:
        return QStringLiteral("Cardinal");
    case varInt64:
        return QStringLiteral("Int64");
    case varUInt64:
        return QStringLiteral("UInt64");
    case varString:
        return QStringLiteral("String");
    case varUString:
        return QStringLiteral("UnicodeString");
    default:
        return QStringLiteral("Unknown");
    }
}

namespace {

[[noreturn]] void castError(std::uint16_t from, std::uint16_t to) {
    raiseError(ErrorKind::VariantCast, Variant::typeName(from), Variant::typeName(to));
}

std::int64_t roundToInt64(double d) {
    // Rounds to nearest (ties to even in the default mode) and refuses what an int64 cannot hold.
    // NaN fails both comparisons, so it raises RangeError too.
    double r = std::nearbyint(d);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        raiseError(ErrorKind::RangeError);
    return static_cast<std::int64_t>(r);
}

// Ten-thousandths to a whole number, halves to even.
std::int64_t currencyToInt(std::int64_t scaled) {
    // Division truncates toward zero, so r carries the sign of scaled. 25000 gives 2 (q is even),
    // 35000 gives 4, -15000 gives -2 and 14999 gives 1.
    std::int64_t q = scaled / 10000;
    std::int64_t r = scaled % 10000;
    if (r > 5000 || (r == 5000 && (q & 1)))
        ++q;
    else if (r < -5000 || (r == -5000 && (q & 1)))
        --q;
    return q;
}

} // namespace

// Groups the tags by how they convert. varLongWord counts as Int64 because its values can exceed
// INT32_MAX.
ValueKind Variant::kind() const noexcept {
    switch (type_) {
    case varEmpty:
        return ValueKind::Empty;
    case varNull:
        return ValueKind::Null;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        return ValueKind::Int;
    case varLongWord:
    case varInt64:
    case varUInt64:
        return ValueKind::Int64;
    case varSingle:
    case varDouble:
        return ValueKind::Float;
    case varCurrency:
        return ValueKind::Currency;
    case varDate:
        return ValueKind::Date;
    case varBoolean:
        return ValueKind::Bool;
    case varUString:
    case varString:
    case varOleStr:
        return ValueKind::Text;
    default:
        return ValueKind::Other;
    }
}

// A Cardinal of 4000000000 is read in full and then refused here with RangeError.
std::int32_t Variant::toInt32Slow() const {
    // Read as a 64-bit whole number; what does not fit 32 bits is out of range.
    const std::int64_t v = wholeNumber(varInteger);
    if (v < INT32_MIN || v > INT32_MAX)
        raiseError(ErrorKind::RangeError);
    return static_cast<std::int32_t>(v);
}

std::int64_t Variant::toInt64() const {
    return wholeNumber(varInt64);
}

// target only names the type in a cast error. A true Boolean gives -1. Texts are tried as integers
// first, then as floats rounded to nearest: "2.5" gives 2 and "$FF" gives 255.
std::int64_t Variant::wholeNumber(std::uint16_t target) const {
    switch (kind()) {
    case ValueKind::Empty:
        return 0;
    case ValueKind::Bool:
        return u_.i != 0 ? -1 : 0;
    case ValueKind::Int:
    case ValueKind::Int64:
        return u_.i;
    case ValueKind::Float:
    case ValueKind::Date:
        return roundToInt64(u_.d);
    case ValueKind::Currency:
        return currencyToInt(u_.i);
    case ValueKind::Text: {
        if (auto i = parseInteger(u_.s))
            return *i;
        if (auto d = parseFloat(u_.s))
            return roundToInt64(*d);
        raiseError(ErrorKind::InvalidInteger, u_.s);
    }
    default:
        castError(type_, target);
    }
}

// Texts are tried as floats first, then as integers, so hexadecimal texts such as "$10" still
// read, as 16. Currency divides its ten-thousandths: 12500 gives 1.25.
double Variant::toDouble() const {
    switch (kind()) {
    case ValueKind::Empty:
        return 0;
    case ValueKind::Bool:
        return u_.i != 0 ? -1 : 0;
    case ValueKind::Int:
    case ValueKind::Int64:
        return static_cast<double>(u_.i);
    case ValueKind::Float:
    case ValueKind::Date:
        return u_.d;
    case ValueKind::Currency:
        return static_cast<double>(u_.i) / 10000.0;
    case ValueKind::Text: {
        if (auto d = parseFloat(u_.s))
            return *d;
        if (auto i = parseInteger(u_.s))
            return static_cast<double>(*i);
        raiseError(ErrorKind::InvalidFloat, u_.s);
    }
    default:
        castError(type_, varDouble);
    }
}

// Texts accept "true" and "false" in any case, with blanks around them, and then any number, which
// is true when nonzero. " TRUE " is true, while "0.0" and "$0" are false.
bool Variant::toBoolSlow() const {
    switch (kind()) {
    case ValueKind::Empty:
        return false;
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::Int64:
    case ValueKind::Currency:
        return u_.i != 0;
    case ValueKind::Float:
    case ValueKind::Date:
        return u_.d != 0;
    case ValueKind::Text: {
        QString t = u_.s.trimmed();
        if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (auto d = parseFloat(t))
            return *d != 0;
        if (auto i = parseInteger(t))
            return *i != 0;
        raiseError(ErrorKind::InvalidBoolean, u_.s);
    }
    default:
        castError(type_, varBoolean);
    }
}

// Raises InvalidDate, showing days with 15 significant digits, when isDateInRange refuses the
// value.
double Variant::checkedDate(double days) {
    if (!isDateInRange(days))
        raiseError(ErrorKind::InvalidDate, formatGeneral(days, 15));
    return days;
}

// Empty gives a null text. Single values keep 7 significant digits and Double values 15. Dates
// pass through checkedDate, so an out-of-range date raises instead of being formatted. A text is
// returned as an implicitly shared copy.
QString Variant::toString() const& {
    switch (kind()) {
    case ValueKind::Empty:
        return QString();
    case ValueKind::Bool:
        return u_.i != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Int:
    case ValueKind::Int64:
        return integerText(u_.i);
    case ValueKind::Float:
        return formatGeneral(u_.d, type_ == varSingle ? 7 : 15);
    case ValueKind::Currency:
        return currencyText(u_.i);
    case ValueKind::Date:
        return dateTimeToText(checkedDate(u_.d));
    case ValueKind::Text:
        return u_.s;
    default:
        castError(type_, varUString);
    }
}

std::int64_t Variant::toCurrencyScaled() const {
    switch (kind()) {
    case ValueKind::Currency:
        return u_.i;
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::Int64: {
        std::int64_t v = toInt64();
        if (v > INT64_MAX / 10000 || v < INT64_MIN / 10000)
            raiseError(ErrorKind::FloatOverflow);
        return v * 10000;
    }
    default:
        return fromCurrency(toDouble()).u_.i;
    }
}

// The checks run in this order. A marked nonzero varInteger is resolved at once. Tags up to
// varNull (Empty and Null) give no object, and non-integers raise a cast error. 0 gives no object.
// An unmarked nonzero integer raises InvalidObject, so a plain number is never taken for an
// object.
ScriptObject* Variant::toObjectSlow() const {
    // A handle, whose tag is always an integer's, first.
    if (mark_ && type_ == varInteger && u_.i != 0) {
        if (ScriptObject* o = ObjectHandles::resolve(static_cast<std::uint32_t>(u_.i)))
            return o;
        raiseError(ErrorKind::InvalidObject);
    }
    if (type_ <= varNull)
        return nullptr;
    if (!isInteger())
        castError(type_, varInteger);
    if (u_.i == 0)
        return nullptr;
    if (!mark_)
        raiseError(ErrorKind::InvalidObject);
    ScriptObject* o = ObjectHandles::resolve(static_cast<std::uint32_t>(u_.i));
    if (o == nullptr)
        raiseError(ErrorKind::InvalidObject);
    return o;
}

// Converting to the value's own tag, or to varVariant, returns a copy. Array tags accept any array
// unchanged, whatever its element type, and arrays convert to nothing else.
Variant Variant::asType(std::uint16_t tag) const {
    if (tag == type_ || tag == varVariant)
        return *this;
    if (tag & varArray) {
        if (!isArray())
            castError(type_, tag);
        return *this;
    }
    if (isArray())
        castError(type_, tag);
    switch (tag) {
    case varEmpty:
        return Variant();
    case varNull:
        return Variant::null();
    case varBoolean:
        return Variant(toBool());
    case varSingle: {
        // Only finite values beyond float's range raise; infinities and NaN carry over.
        double d = toDouble();
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            raiseError(ErrorKind::FloatOverflow);
        return fromSingle(static_cast<float>(d));
    }
    case varDouble:
        return Variant(toDouble());
    case varDate: {
        // Texts are read as date-time texts first and then as numbers of days.
        if (isString()) {
            if (auto d = textToDateTime(u_.s))
                return fromDate(*d);
            if (auto f = parseFloat(u_.s))
                return fromDate(*f);
            raiseError(ErrorKind::InvalidDate, u_.s);
        }
        return fromDate(toDouble());
    }
    case varCurrency:
        return fromCurrencyScaled(toCurrencyScaled());
    case varUString:
    case varString:
    case varOleStr:
        return fromString(toString(), tag);
    default:
        break;
    }
    // Unlike fromInteger, this conversion checks the target's range: 300 to varByte raises
    // RangeError instead of wrapping. varInteger goes through toInt32, whose own check gives the
    // same error.
    if (isIntegerTag(tag)) {
        std::int64_t v = tag == varInteger ? toInt32() : toInt64();
        std::int64_t lo, hi;
        tagRange(tag, lo, hi);
        if (v < lo || v > hi)
            raiseError(ErrorKind::RangeError);
        Variant r = fromInteger(tag, v);
        // The handle mark survives only a conversion to varInteger, the tag that handles carry.
        r.mark_ = mark_ && tag == varInteger;
        return r;
    }
    castError(type_, tag);
}

// Valid only for a value that holds a text, since u_.s is used without a tag check.
void Variant::appendString(const QString& s) {
    appendText(u_.s, s);
}

QString& Variant::stringRef() {
    return u_.s;
}

// ---- arrays -----------------------------------------------------------------

int VarArrayData::offset(const int* indexes, int n) const {
    // Gives a flat index in row-major order, or -1 for a wrong number of indexes or any index
    // outside its dimension. With low {1,0}, count {3,4} and indexes {2,3}, the first step gives 1
    // and the second 1*4 + 3 = 7.
    if (n != dims)
        return -1;
    int flat = 0;
    for (int d = 0; d < n; ++d) {
        int rel = indexes[d] - low[d];
        if (rel < 0 || rel >= count[d])
            return -1;
        flat = flat * count[d] + rel;
    }
    return flat;
}

namespace {

// Gives the value that new elements start with: an empty Variant, an empty text of the tag, False,
// zero for the float kinds and currency, and otherwise an integer zero of the tag.
Variant zeroOf(std::uint16_t tag) {
    if (tag == varVariant)
        return Variant();
    if (isStringTag(tag))
        return Variant::fromString(QString(), tag);
    if (tag == varBoolean)
        return Variant(false);
    if (tag == varDouble)
        return Variant(0.0);
    if (tag == varSingle)
        return Variant::fromSingle(0);
    if (tag == varDate)
        return Variant::fromDate(0);
    if (tag == varCurrency)
        return Variant::fromCurrencyScaled(0);
    return Variant::fromInteger(tag, 0);
}

bool validElementTag(std::uint16_t tag) {
    return tag == varVariant || isStringTag(tag) || isIntegerTag(tag) || tag == varBoolean ||
           tag == varDouble || tag == varSingle || tag == varDate || tag == varCurrency;
}

} // namespace

Variant Variant::createArray(const std::vector<std::pair<int, int>>& bounds, std::uint16_t elementTag) {
    // Needs one to three dimensions and an allowed element tag; anything else raises ArrayCreate.
    if (bounds.empty() || bounds.size() > 3 || !validElementTag(elementTag))
        raiseError(ErrorKind::ArrayCreate);
    auto* data = new VarArrayData;
    data->elementTag = elementTag;
    data->dims = static_cast<int>(bounds.size());
    std::int64_t total = 1;
    for (int d = 0; d < data->dims; ++d) {
        // Counts are computed in 64 bits, so a wide high - low does not overflow. A count of 0
        // (high one below low) makes an empty array, and a negative count is refused. The product
        // of all counts is limited to 2^28 elements and checked after each dimension, so the
        // product cannot overflow either.
        std::int64_t n = static_cast<std::int64_t>(bounds[static_cast<std::size_t>(d)].second) -
                         bounds[static_cast<std::size_t>(d)].first + 1;
        if (n < 0 || (total *= n) > (1 << 28)) {
            // The data is not yet owned by any Variant, so it is deleted here before raising.
            delete data;
            raiseError(ErrorKind::ArrayCreate);
        }
        data->low[d] = bounds[static_cast<std::size_t>(d)].first;
        data->count[d] = static_cast<int>(n);
    }
    // Every element starts as a copy of zeroOf(elementTag).
    data->items.assign(static_cast<std::size_t>(total), zeroOf(elementTag));
    Variant v;
    v.type_ = static_cast<std::uint16_t>(varArray | elementTag);
    v.owns_ = true;
    v.u_.a = data;
    return v;
}

Variant Variant::fromList(std::initializer_list<Variant> items) {
    return fromList(std::vector<Variant>(items));
}

// Makes a one-dimensional array of Variants that takes over items; its count is the length of the
// list.
Variant Variant::fromList(std::vector<Variant> items) {
    auto* data = new VarArrayData;
    data->dims = 1;
    data->count[0] = static_cast<int>(items.size());
    data->items = std::move(items);
    Variant v;
    v.type_ = varArray | varVariant;
    v.owns_ = true;
    v.u_.a = data;
    return v;
}

VarArrayData* Variant::arrayData() const {
    if (!isArray())
        raiseError(ErrorKind::ArrayRequired);
    return u_.a;
}

// Copy on write: when other values share the array, this value gets its own copy of the elements,
// whose texts and arrays are shared in turn, and drops one reference to the old array. If the
// other holders let go in the meantime, that drop was the last one and the old array is freed
// here.
VarArrayData* Variant::detachedArray() {
    VarArrayData* data = arrayData();
    if (data->refs.load(std::memory_order_acquire) != 1) {
        auto* copy = new VarArrayData;
        copy->elementTag = data->elementTag;
        copy->dims = data->dims;
        for (int d = 0; d < 3; ++d) {
            copy->low[d] = data->low[d];
            copy->count[d] = data->count[d];
        }
        copy->items = data->items;
        if (data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            freeArrayData(data);
        u_.a = copy;
        data = copy;
    }
    return data;
}

int Variant::arrayDimCount() const {
    return arrayData()->dims;
}

// dim counts from 1.
int Variant::arrayLowBound(int dim) const {
    VarArrayData* a = arrayData();
    if (dim < 1 || dim > a->dims)
        raiseError(ErrorKind::ArrayIndex);
    return a->low[dim - 1];
}

int Variant::arrayHighBound(int dim) const {
    VarArrayData* a = arrayData();
    if (dim < 1 || dim > a->dims)
        raiseError(ErrorKind::ArrayIndex);
    // An empty dimension has a high bound one below its low bound.
    return a->low[dim - 1] + a->count[dim - 1] - 1;
}

std::uint16_t Variant::arrayElementType() const {
    return arrayData()->elementTag;
}

// The reference points into the items and holds only until the array is next changed or freed.
const Variant& Variant::arrayElement(const int* indexes, int count) const {
    VarArrayData* a = arrayData();
    int at = a->offset(indexes, count);
    if (at < 0)
        raiseError(ErrorKind::ArrayIndex);
    return a->items[static_cast<std::size_t>(at)];
}

void Variant::setArrayElement(const int* indexes, int count, Variant value) {
    VarArrayData* a = arrayData();
    // The index is checked and the value converted before detaching, so a bad index or a failed
    // conversion leaves the array and its sharing untouched. The offset is computed again after
    // detaching, since the copy has the same layout.
    if (a->offset(indexes, count) < 0)
        raiseError(ErrorKind::ArrayIndex);
    if (a->elementTag != varVariant && value.type_ != a->elementTag)
        value = value.asType(a->elementTag);
    a = detachedArray();
    a->items[static_cast<std::size_t>(a->offset(indexes, count))] = std::move(value);
}

Variant& Variant::arrayElementRef(const int* indexes, int count) {
    VarArrayData* a = arrayData();
    int at = a->offset(indexes, count);
    if (at < 0)
        raiseError(ErrorKind::ArrayIndex);
    // Detaches before handing out the reference, so writes through it reach only this value's
    // array.
    return detachedArray()->items[static_cast<std::size_t>(at)];
}

// Only the first dimension changes. In the row-major layout it is the outermost one, so resizing
// at the end keeps every existing element at its indexes. Counts {3,4} grown to 5 rows add 8 zero
// elements after the first 12.
void Variant::arrayRedim(std::int64_t newHigh) {
    VarArrayData* a = detachedArray();
    const std::int64_t n = newHigh - a->low[0] + 1;
    std::int64_t inner = 1;
    for (int d = 1; d < a->dims; ++d)
        inner *= a->count[d];
    // The same limit as at creation, on the elements of all dimensions.
    if (n < 0 || n > (1 << 28) || n * inner > (1 << 28))
        raiseError(ErrorKind::ArrayCreate);
    a->items.resize(static_cast<std::size_t>(n * inner), zeroOf(a->elementTag));
    a->count[0] = static_cast<int>(n);
}

int Variant::arrayElementCount() const {
    return static_cast<int>(arrayData()->items.size());
}

const Variant& Variant::arrayFlat(int i) const {
    // vector::at throws std::out_of_range for an i outside the items, and currentScriptError
    // reports it with the library's text.
    return arrayData()->items.at(static_cast<std::size_t>(i));
}

} // namespace mb
