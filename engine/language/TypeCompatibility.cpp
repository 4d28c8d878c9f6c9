/*
 * Decides whether a value of one declared type may be given to another. Type names resolve through
 * the script's Find, and classes through FindClass and the host class hierarchy.
 * VariablesCompatible narrows TypeRecsCompatible for entities.
 */
#include "engine/language/TypeCompatibility.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/items/TfsCustomVariable.h"
#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"

namespace mb {

TfsVarType VarTypeOfTypeName(const QString& TypeName, const TfsScript* Script) {
    if (Script != nullptr)
        if (TfsCustomVariable* v = Script->Find(TypeName))
            return v->Typ();
    return fvtClass;
}

bool ClassNamesCompatible(const QString& Class1, const QString& Class2, const TfsScript* Script) {
    if (Script == nullptr)
        return false;
    TfsClassVariable* c1 = Script->FindClass(Class1);
    TfsClassVariable* c2 = Script->FindClass(Class2);
    if (c1 == nullptr || c2 == nullptr)
        return false;
    // The source must be the target's class or a descendant of it, so a Derived source fits a Base
    // target but not the reverse.
    return c2->ClassRef()->inheritsFrom(c1->ClassRef());
}

bool TypeRecsCompatible(const TfsTypeRec& Target, const TfsTypeRec& Source, const TfsScript* Script) {
    const TfsVarType s = Source.Typ;
    switch (Target.Typ) {
    case fvtInt:
    case fvtInt64:
        // Integer targets accept floats here; only VariablesCompatible refuses a float for fvtInt.
        return s == fvtInt || s == fvtFloat || s == fvtVariant || s == fvtEnum || s == fvtInt64;
    case fvtBool:
        return s == fvtBool || s == fvtVariant;
    case fvtFloat:
        return s == fvtInt || s == fvtFloat || s == fvtVariant;
    case fvtChar:
    case fvtString:
        return s == fvtChar || s == fvtString || s == fvtVariant;
    case fvtClass:
        return s == fvtVariant ||
               (s == fvtClass && ClassNamesCompatible(Target.TypeName, Source.TypeName, Script));
    case fvtArray:
        return s == fvtArray || s == fvtVariant;
    case fvtVariant:
        return true;
    case fvtEnum:
        // An enum accepts integers, or an enum whose type name matches when case is ignored.
        return s == fvtInt || s == fvtVariant || s == fvtInt64 ||
               (s == fvtEnum && Target.TypeName.compare(Source.TypeName, Qt::CaseInsensitive) == 0);
    case fvtConstructor:
        return false;
    }
    return false;
}

bool VariablesCompatible(const TfsCustomVariable* Target, const TfsCustomVariable* Source,
                         const TfsScript* Script) {
    // Only fvtInt is checked, so an fvtInt64 target still accepts a float source.
    if (Target->Typ() == fvtInt && Source->Typ() == fvtFloat)
        return false;
    return TypeRecsCompatible({Target->Typ(), Target->TypeName()}, {Source->Typ(), Source->TypeName()},
                              Script);
}

} // namespace mb
