#pragma once

// The engine's value type.
//
// A Variant is a tag (the number VarType gives scripts) and a payload in one
// 32-byte object: whole numbers of every width live in one 64-bit field,
// floats, currency and dates in a double or a scaled 64-bit integer, texts in a
// QString (UTF-16, implicitly shared) and arrays in shared storage with value
// semantics (copies share it until one of them writes). Copies are cheap and
// moves are free, so values travel by value through the interpreter.
//
// Objects cross into scripts as 32-bit handles (ObjectHandles): such a value
// has the tag of an integer and carries a mark, so that a plain number is never
// taken for an object. The mark survives copies and conversions to an integer;
// arithmetic drops it.
//
// Conversions raise ScriptError (ErrorKind) when a value does not convert.
// Texts are written with the process-wide FormatSettings (floats: 15
// significant digits, general format).

#include "engine/objects/ObjectHandles.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace mb {

class ScriptObject;
class VarArrayData;

// The longest text a script may hold, in characters: its size in bytes still
// fits an Integer. Functions refuse to make a longer one before they take the
// memory.
constexpr int kMaxTextLength = 0x3FFFFFFF;

// Type tags, as VarType returns them.
enum VarTypeTag : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varDispatch = 9,
    varError = 10,
    varBoolean = 11,
    varVariant = 12,
    varUnknown = 13,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varUInt64 = 21,
    varStrArg = 72,
    varString = 256,
    varAny = 257,
    varUString = 258,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

// The kinds in which the value type converts and computes: whole numbers of up
// to 32 bits, 64-bit ones (LongWord and UInt64 included), floats, currency,
// texts, Booleans, dates; arrays and the rest are Other.
enum class ValueKind : std::uint8_t { Empty, Null, Int, Int64, Float, Currency, Text, Bool, Date, Other };

class Variant {
public:
    Variant() noexcept : type_(varEmpty) { u_.i = 0; }
    Variant(bool b) noexcept : type_(varBoolean) { u_.i = b ? 1 : 0; }
    Variant(int i) noexcept : type_(varInteger) { u_.i = i; }
    Variant(long long i) noexcept : type_(varInt64) { u_.i = i; }
    Variant(long i) noexcept : type_(varInt64) { u_.i = i; }
    Variant(double d) noexcept : type_(varDouble) { u_.d = d; }
    Variant(const QString& s) : type_(varUString), owns_(true) { new (&u_.s) QString(s); }
    Variant(QString&& s) noexcept : type_(varUString), owns_(true) { new (&u_.s) QString(std::move(s)); }
    Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}
    Variant(const char16_t* utf16) : Variant(QString::fromUtf16(utf16)) {}
    Variant(QChar c) : Variant(QString(c)) {}

    Variant(const Variant& other) {
        copyHeader(other);
        if (other.ownsStorage())
            copyFrom(other);
        else
            u_.i = other.u_.i;
    }
    Variant(Variant&& other) noexcept {
        copyHeader(other);
        movePayload(other);
        other.type_ = varEmpty;
        other.mark_ = false;
        other.owns_ = false;
        other.u_.i = 0;
    }
    Variant& operator=(const Variant& other) {
        if (!ownsStorage() && !other.ownsStorage()) {
            copyHeader(other);
            u_.i = other.u_.i;
            return *this; // neither owns storage: owns_ stays false
        }
        return assignSlow(other);
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other)
            takeFrom(other);
        return *this;
    }
    ~Variant() {
        if (ownsStorage())
            releaseSlow();
    }
    // Moves other's value here and leaves other Empty; other must be another
    // object (the move without the test for self-assignment).
    void takeFrom(Variant& other) noexcept {
        if (ownsStorage())
            releaseSlow();
        copyHeader(other);
        movePayload(other);
        other.type_ = varEmpty;
        other.mark_ = false;
        other.owns_ = false;
        other.u_.i = 0;
    }

    // Keeping a value aside in raw storage (sizeof(Variant) bytes, aligned as
    // a Variant) instead of a Variant object, for stacks that save and restore
    // many values: copyToRaw puts a copy there; takeFromRaw makes this value
    // the one kept there, whose storage is raw again afterwards (nothing is
    // left to destroy in it). A value that owns no storage is its header and
    // one payload word.
    [[gnu::always_inline]] void copyToRaw(void* raw) const {
        static_assert(offsetof(Variant, u_) + sizeof(std::int64_t) == kPlainBytes);
        if (ownsStorage())
            new (raw) Variant(*this);
        else
            std::memcpy(raw, static_cast<const void*>(this), kPlainBytes);
    }
    [[gnu::always_inline]] void takeFromRaw(const void* raw) noexcept {
        if (ownsStorage())
            releaseSlow();
        std::memcpy(static_cast<void*>(this), raw, sizeof(Variant));
    }

    // Makes the value the 32-bit integer i (what assigning Variant(i) does,
    // in place).
    [[gnu::always_inline]] void setInt32(std::int32_t i) noexcept {
        if (ownsStorage())
            releaseSlow();
        type_ = varInteger;
        mark_ = false;
        owns_ = false;
        u_.i = i;
    }

    static Variant null() {
        Variant v;
        v.type_ = varNull;
        return v;
    }
    // A whole number of the given integer tag (varSmallint, varShortInt, varByte,
    // varWord, varLongWord, varInteger, varInt64, varUInt64); the value is cut to
    // the width of the tag.
    static Variant fromInteger(std::uint16_t tag, std::int64_t value);
    static Variant fromSingle(float f);
    static Variant fromDate(double days);
    // days when it has a date in the years 1 to 9999; any other value (NaN
    // and the infinities too) raises "'%1' is not a valid date and time".
    static double checkedDate(double days);
    // Currency from a count of ten-thousandths, or from a float (rounded).
    static Variant fromCurrencyScaled(std::int64_t scaled);
    static Variant fromCurrency(double value);
    // A text with an explicit text tag (varUString, varString, varOleStr).
    static Variant fromString(QString s, std::uint16_t tag);
    // An object as a marked handle; nullptr gives the plain integer 0.
    static Variant fromObject(ScriptObject* object);
    // A marked handle value as it stands (for tests and the handle table).
    static Variant fromHandle(std::uint32_t handle);

    // Arrays. Bounds are (low, high) pairs, one per dimension (1 to 3); the
    // element tag decides the conversion of stored elements (varVariant keeps
    // them as they are). Elements start Empty (varVariant) or as the zero of
    // their tag.
    static Variant createArray(const std::vector<std::pair<int, int>>& bounds,
                               std::uint16_t elementTag = varVariant);
    static Variant createArray(int low, int high, std::uint16_t elementTag = varVariant) {
        return createArray({{low, high}}, elementTag);
    }
    // A one-dimensional array of Variants indexed from 0.
    static Variant fromList(std::initializer_list<Variant> items);
    static Variant fromList(std::vector<Variant> items);

    // Tags and tests.
    std::uint16_t varType() const noexcept { return type_; }
    std::uint16_t baseType() const noexcept { return type_ & varTypeMask; }
    bool isEmpty() const noexcept { return type_ == varEmpty; }
    bool isNull() const noexcept { return type_ == varNull; }
    bool isEmptyOrNull() const noexcept { return type_ <= varNull; }
    bool isBool() const noexcept { return type_ == varBoolean; }
    bool isString() const noexcept { return type_ == varUString || type_ == varString || type_ == varOleStr; }
    bool isArray() const noexcept { return (type_ & varArray) != 0; }
    // An array whose storage no other value shares (a change in place is
    // seen by no one else).
    bool isUnsharedArray() const noexcept;
    bool isInt32() const noexcept { return type_ == varInteger; }
    bool isInt64() const noexcept { return type_ == varInt64; }
    // Whole numbers of up to 32 bits (varLongWord included).
    bool isSmallInteger() const noexcept;
    bool isInteger() const noexcept { return isSmallInteger() || type_ == varInt64 || type_ == varUInt64; }
    bool isFloat() const noexcept { return type_ == varDouble || type_ == varSingle; }
    bool isCurrency() const noexcept { return type_ == varCurrency; }
    bool isDate() const noexcept { return type_ == varDate; }
    bool isNumeric() const noexcept { return isInteger() || isFloat() || isCurrency() || isDate(); }
    ValueKind kind() const noexcept;
    // The value holds an object handle (its tag is that of an integer).
    bool isHandle() const noexcept { return mark_; }

    // Payload access without conversion (the caller knows the kind).
    std::int64_t rawInt() const noexcept { return u_.i; }
    double rawDouble() const noexcept { return u_.d; }
    const QString& rawString() const noexcept { return u_.s; }
    bool rawBool() const noexcept { return u_.i != 0; }

    // Conversions; errors raise ScriptError.
    std::int32_t toInt32() const {
        if (type_ == varInteger)
            return static_cast<std::int32_t>(u_.i);
        return toInt32Slow();
    }
    std::int64_t toInt64() const;
    double toDouble() const;
    bool toBool() const {
        if (type_ == varBoolean)
            return u_.i != 0;
        return toBoolSlow();
    }
    QString toString() const&;
    // The same from a value about to go: its text is moved out.
    QString toString() && {
        if (isString())
            return std::move(u_.s);
        return toString();
    }
    // Ten-thousandths of the currency value.
    std::int64_t toCurrencyScaled() const;
    // The object a handle value stands for: nullptr for 0, Empty and Null; a
    // stale or forged handle raises "Invalid object reference".
    ScriptObject* toObject() const {
        // A live handle, whose tag is always an integer's, first.
        if (mark_ && type_ == varInteger && u_.i != 0) [[likely]]
            if (ScriptObject* o = ObjectHandles::resolve(static_cast<std::uint32_t>(u_.i)))
                return o;
        return toObjectSlow();
    }
    // The value converted to the given tag (the general conversion).
    Variant asType(std::uint16_t tag) const;

    // Texts appended in place (the value must hold a text).
    void appendString(const QString& s);
    // Both hold a text or both an array, in the same memory.
    bool sharesStorageWith(const Variant& other) const noexcept {
        if (type_ == varUString && other.type_ == varUString)
            return u_.s.constData() == other.u_.s.constData() && u_.s.size() == other.u_.s.size();
        return isArray() && other.isArray() && u_.a == other.u_.a;
    }
    // Access to the text for in-place changes (the value must hold a text).
    QString& stringRef();

    // Arrays (the value must be an array, else "Variant is not an array").
    int arrayDimCount() const;
    int arrayLowBound(int dim) const;  // dim counts from 1
    int arrayHighBound(int dim) const; // dim counts from 1
    std::uint16_t arrayElementType() const;
    // Elements by one, two or three indexes; out of bounds raises.
    const Variant& arrayElement(const int* indexes, int count) const;
    const Variant& arrayElement(int i) const { return arrayElement(&i, 1); }
    // Stores an element, converted to the element tag; the storage is detached
    // first when it is shared.
    void setArrayElement(const int* indexes, int count, Variant value);
    void setArrayElement(int i, Variant value) { setArrayElement(&i, 1, std::move(value)); }
    // The element itself, for in-place changes (detaches shared storage).
    Variant& arrayElementRef(const int* indexes, int count);
    // Resizes the first dimension so its high bound becomes newHigh.
    void arrayRedim(std::int64_t newHigh);
    // The elements of a one-dimensional array in index order, count set to
    // their number; nullptr for any other value.
    const Variant* listElements(int& count) const noexcept;
    // The same for changes in place, when no other value shares the storage;
    // nullptr otherwise.
    Variant* unsharedListElements(int& count) noexcept;
    // Total number of elements and flat access in storage order.
    int arrayElementCount() const;
    const Variant& arrayFlat(int i) const;

    // The name of a tag for messages ("Integer", "UnicodeString", "Null", ...).
    static QString typeName(std::uint16_t tag);

private:
    ScriptObject* toObjectSlow() const;
    // The tag, the mark and the storage flag lie side by side at the start
    // and go over as one word.
    void copyHeader(const Variant& other) noexcept {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), kHeaderSize);
    }
    // The payload of a value being moved here. A number is one word, copied
    // as the word it was written as: a wider copy of a value just made would
    // wait for the processor to finish that write.
    void movePayload(const Variant& other) noexcept {
        if (other.ownsStorage())
            std::memcpy(static_cast<void*>(&u_), &other.u_, sizeof(u_));
        else
            u_.i = other.u_.i;
    }
    // Texts and arrays hold storage; every copy, move and destruction asks
    // this, so it is kept with the tag instead of being worked out from it.
    bool ownsStorage() const noexcept { return owns_; }
    void releaseSlow() noexcept;
    void copyFrom(const Variant& other);
    Variant& assignSlow(const Variant& other);
    std::int32_t toInt32Slow() const;
    // The whole number of any kind that has one; `target` is the type named
    // in the error for a kind that has none.
    std::int64_t wholeNumber(std::uint16_t target) const;
    bool toBoolSlow() const;
    VarArrayData* arrayData() const;
    VarArrayData* detachedArray();

    std::uint16_t type_ = varEmpty;
    bool mark_ = false;
    bool owns_ = false; // a text or an array tag
    static constexpr std::size_t kHeaderSize = sizeof(std::uint16_t) + 2 * sizeof(bool);
    union Payload {
        Payload() noexcept {} // every constructor writes the payload it needs
        ~Payload() {}
        std::int64_t i;
        double d;
        QString s;
        VarArrayData* a;
    } u_;

    // The bytes of a value that owns no storage: the header and the
    // payload's first word.
    static constexpr std::size_t kPlainBytes = 2 * sizeof(std::int64_t);

    friend class VarArrayData;
};

static_assert(sizeof(Variant) >= 2 * sizeof(std::int64_t));

// Shared array storage: dimensions with bounds, the element tag and the
// elements in row-major order. Owned through reference counts by the
// Variants that hold it.
class VarArrayData {
public:
    std::atomic<int> refs{1};
    std::uint16_t elementTag = varVariant;
    int dims = 0;
    int low[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    std::vector<Variant> items;

    // Flat position of the element, or -1 when out of bounds.
    int offset(const int* indexes, int n) const;
};

inline const Variant* Variant::listElements(int& count) const noexcept {
    if (!isArray() || u_.a->dims != 1)
        return nullptr;
    count = static_cast<int>(u_.a->items.size());
    return u_.a->items.data();
}

inline Variant* Variant::unsharedListElements(int& count) noexcept {
    if (!isUnsharedArray() || u_.a->dims != 1)
        return nullptr;
    count = static_cast<int>(u_.a->items.size());
    return u_.a->items.data();
}

inline bool Variant::isUnsharedArray() const noexcept {
    return isArray() && u_.a->refs.load(std::memory_order_acquire) == 1;
}

} // namespace mb
