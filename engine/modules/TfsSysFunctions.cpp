/*
 * Defines the category name constants and the system registration module. Its constructor fills a
 * script with the base vocabulary: type names mapped to engine variant types, the Boolean and null
 * constants, the string and array helpers, two exception variables, the built-in functions and the
 * var* type-tag constants. Every step writes straight into the script passed in, and the module
 * keeps no state beyond the script pointer held by its base.
 */
#include "engine/modules/TfsSysFunctions.h"

#include "engine/builtins/BuiltinRegistration.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/script/TfsScript.h"
#include "engine/values/Variant.h"

namespace mb {

// Category names are static strings, built once per process and shared by every instance.
const QString TfsSysFunctions::FCatConv = QStringLiteral("ctConv");
const QString TfsSysFunctions::FCatFormat = QStringLiteral("ctFormat");
const QString TfsSysFunctions::FCatDate = QStringLiteral("ctDate");
const QString TfsSysFunctions::FCatStr = QStringLiteral("ctString");
const QString TfsSysFunctions::FCatMath = QStringLiteral("ctMath");
const QString TfsSysFunctions::FCatOther = QStringLiteral("ctOther");

TfsSysFunctions::TfsSysFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    struct TypeName {
        const char* name;
        TfsVarType typ;
    };
    // Several names share one engine type: Byte, Word, Cardinal and TColor are all fvtInt, TDate
    // and TDateTime are fvtFloat, and Pointer is fvtVariant; only Int64 gets fvtInt64.
    static const TypeName kTypes[] = {
        {"Byte", fvtInt},
        {"Word", fvtInt},
        {"Integer", fvtInt},
        {"Int64", fvtInt64},
        {"Longint", fvtInt},
        {"Cardinal", fvtInt},
        {"TColor", fvtInt},
        {"TAlphaColor", fvtInt},
        {"Boolean", fvtBool},
        {"Real", fvtFloat},
        {"Single", fvtFloat},
        {"Double", fvtFloat},
        {"Extended", fvtFloat},
        {"Currency", fvtFloat},
        {"TDate", fvtFloat},
        {"TTime", fvtFloat},
        {"TDateTime", fvtFloat},
        {"Char", fvtChar},
        {"String", fvtString},
        {"Variant", fvtVariant},
        {"Pointer", fvtVariant},
        {"Array", fvtArray},
        {"Constructor", fvtConstructor},
    };
    for (const TypeName& t : kTypes)
        AScript->AddType(QString::fromLatin1(t.name), t.typ);

    AScript->AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    AScript->AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    // nil is the integer 0 typed Variant, distinct from Null, which is the null variant.
    AScript->AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Variant(0));
    AScript->AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), Variant::null());

    // Both helpers are registered as named objects whose names begin with two underscores.
    AScript->Add(QStringLiteral("__StringHelper"), std::make_unique<TfsStringHelper>());
    AScript->Add(
        QStringLiteral("__ArrayHelper"),
        std::make_unique<TfsArrayHelper>(QStringLiteral("__ArrayHelper"), -1, fvtVariant, QString()));

    // Both variables start as empty strings typed String.
    AScript->AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    AScript->AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));

    // The built-in functions are registered after the types and constants above.
    registerBuiltinFunctions(AScript);

    struct Tag {
        const char* name;
        int value;
    };
    // A static table, built once; each entry becomes an Integer constant with the value of the
    // var* name it is listed with.
    static const Tag kTags[] = {
        {"varEmpty", varEmpty},       {"varNull", varNull},         {"varSmallint", varSmallint},
        {"varInteger", varInteger},   {"varSingle", varSingle},     {"varDouble", varDouble},
        {"varCurrency", varCurrency}, {"varDate", varDate},         {"varOleStr", varOleStr},
        {"varDispatch", varDispatch}, {"varError", varError},       {"varBoolean", varBoolean},
        {"varVariant", varVariant},   {"varUnknown", varUnknown},   {"varShortInt", varShortInt},
        {"varByte", varByte},         {"varWord", varWord},         {"varLongWord", varLongWord},
        {"varInt64", varInt64},       {"varStrArg", varStrArg},     {"varString", varString},
        {"varAny", varAny},           {"varTypeMask", varTypeMask}, {"varArray", varArray},
        {"varByRef", varByRef},
    };
    for (const Tag& t : kTags)
        AScript->AddConst(QString::fromLatin1(t.name), QStringLiteral("Integer"), Variant(t.value));
}

} // namespace mb
