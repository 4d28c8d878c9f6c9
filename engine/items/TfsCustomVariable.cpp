/*
 * The base variable of the script engine: a name with its upper-case form, a type and type name,
 * and a Variant value that a read-only variable will not change. Its items are parameters, counted
 * to find how many are required. UpperName builds the upper-case key, and the append helpers
 * either grow a stored string in place or build the new value and store it.
 */
#include "engine/items/TfsCustomVariable.h"

#include "engine/items/TfsParamItem.h"
#include "engine/values/TextAppend.h"
#include "shared/text/TextCase.h"

namespace mb {

QString UpperName(const QString& name) {
    // Names are nearly always ASCII: those are folded here; an upper-case
    // name is shared, not copied.
    const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype n = name.size();
    qsizetype i = 0;
    // Skips the leading run of ASCII characters that need no change; if that reaches the end, the
    // same string is returned.
    while (i < n && p[i] < 0x80 && !(p[i] >= u'a' && p[i] <= u'z'))
        ++i;
    if (i == n)
        return name;
    // Any non-ASCII character from that point on hands the whole text to upperCaseKeepingBytes.
    for (qsizetype j = i; j < n; ++j)
        if (p[j] >= 0x80)
            return upperCaseKeepingBytes(name);
    QString upper(n, Qt::Uninitialized);
    char16_t* q = reinterpret_cast<char16_t*>(upper.data());
    for (qsizetype j = 0; j < n; ++j)
        q[j] = (p[j] >= u'a' && p[j] <= u'z') ? char16_t(p[j] - 32) : p[j];
    return upper;
}

TfsCustomVariable::TfsCustomVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName)
    : FTyp(ATyp), FName(AName), FUppercaseName(UpperName(AName)), FTypeName(ATypeName),
      FValue(Variant::null()) {}

Variant TfsCustomVariable::GetValue() {
    return FValue;
}

bool TfsCustomVariable::GetBool() {
    return GetValue().toBool();
}

bool TfsCustomVariable::appendToStored(Variant& stored, Variant& left, const Variant* parts, int count) {
    // This works only when the stored value is a string and sameText matches it against the left
    // operand.
    if (stored.varType() != varUString || !sameText(stored.rawString(), left.rawString()))
        return false;
    // The statement's copy goes first, so that the stored text may be alone.
    left = Variant();
    // Parts are appended to the stored value directly; true means stored already holds the result.
    for (int i = 0; i < count; ++i)
        stored.appendString(parts[i].rawString());
    return true;
}

void TfsCustomVariable::AssignAppended(Variant&& left, const Variant* parts, int count) {
    // The left value is moved, each part's raw string is appended, and the result goes through
    // SetValue, so a read-only variable keeps its value.
    Variant value = std::move(left);
    for (int i = 0; i < count; ++i)
        value.appendString(parts[i].rawString());
    SetValue(std::move(value));
}

void TfsCustomVariable::SetValue(Variant value) {
    if (!FIsReadOnly)
        FValue = std::move(value);
}

TfsParamItem* TfsCustomVariable::GetParam(int index) const {
    return static_cast<TfsParamItem*>(Item(index));
}

int TfsCustomVariable::GetNumberOfRequiredParams() const {
    int n = 0;
    // Counts every non-optional parameter, wherever it stands; three parameters with only the last
    // optional give 2.
    for (int i = 0; i < Count(); ++i)
        if (!GetParam(i)->IsOptional())
            ++n;
    return n;
}

QString TfsCustomVariable::GetFullTypeName() const {
    // Class and enum types report their own type name; any type not listed reports Variant.
    switch (FTyp) {
    case fvtInt:
        return QStringLiteral("Integer");
    case fvtBool:
        return QStringLiteral("Boolean");
    case fvtFloat:
        return QStringLiteral("Extended");
    case fvtChar:
        return QStringLiteral("Char");
    case fvtString:
        return QStringLiteral("String");
    case fvtClass:
    case fvtEnum:
        return FTypeName;
    case fvtArray:
        return QStringLiteral("Array");
    case fvtInt64:
        return QStringLiteral("Int64");
    default:
        return QStringLiteral("Variant");
    }
}

} // namespace mb
