#pragma once

#include "engine/items/SourcePosition.h"
#include "engine/items/TfsItemList.h"
#include "engine/items/TfsVarType.h"
#include "engine/values/Variant.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace mb {

class TfsParamItem;

// Host hook consulted when a variable is read: name, category and stored
// value in, the value to use out (Null: use the stored value).
using TfsGetVariableValueEvent =
    std::function<Variant(const QString& VarName, TfsVarType VarTyp, const Variant& OldValue)>;

// What an entity is, so the interpreter can test it without a dynamic cast.
enum class EntityKind : std::uint8_t {
    Custom,
    Variable,
    StringVariable,
    Type,
    Param,
    Proc,
    Class,
    Helper,
    Designator,
    Expression,
    Other,
};

// Who added an entity: 0 none, 1 the global script's modules (AddRTTI), or any
// other tag a host chooses.
using AddedByTag = std::intptr_t;
constexpr AddedByTag kAddedByRTTI = 1;

// Base of every script entity: variables, parameters, procedures, classes,
// members, designators and expressions. Its children are the entity's
// parameters, in declaration order.
class TfsCustomVariable : public TfsItemList {
public:
    TfsCustomVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName);

    // The value; procedures and host functions are called by reading it.
    virtual Variant GetValue();
    // Stores the value unless the entity is read-only (ignored without notice).
    virtual void SetValue(Variant value);
    // The value as a Boolean, as conditions read it: GetValue().toBool(),
    // which comparisons and Boolean operators give without making the value.
    // Out of line: a condition calls whatever its evaluator has without
    // first testing for this one.
    virtual bool GetBool();
    // Assigns the text `left` followed by `parts` (texts too). `left` is what
    // the target held when the statement read it, before the parts were
    // computed: where the target still holds that very text, the parts are
    // appended to it in place (copied first only when another value shares
    // it), so that a text built piece by piece costs its pieces, not the
    // text so far at every piece. Anywhere else it is SetValue of the whole.
    virtual void AssignAppended(Variant&& left, const Variant* parts, int count);
    // Hands the stored value over to `copy`, a copy of it read before, and
    // keeps nothing until a value is assigned again, so that a built-in
    // function changes a var argument's text or array in place rather than
    // a copy of it. False (nothing changed) for an entity that keeps no
    // value in place or whose value is no longer the copy's text or array.
    virtual bool GiveUpValue(Variant&) { return false; }

    TfsParamItem* GetParam(int index) const;
    int ParamCount() const { return Count(); }
    int GetNumberOfRequiredParams() const;
    // The type's name for messages: "Integer", "Extended", ... or the type name.
    QString GetFullTypeName() const;

    EntityKind Kind() const { return FKind; }
    bool IsVariable() const { return FKind == EntityKind::Variable || FKind == EntityKind::StringVariable; }

    AddedByTag AddedBy() const { return FAddedBy; }
    void SetAddedBy(AddedByTag tag) { FAddedBy = tag; }
    bool IsMacro() const { return FIsMacro; }
    void SetIsMacro(bool v) { FIsMacro = v; }
    // A routine without a result (a procedure of the script or of a host):
    // reading it calls it and gives no value to use.
    bool IsProcedure() const { return FIsProcedure; }
    void SetIsProcedure(bool v) { FIsProcedure = v; }
    bool IsReadOnly() const { return FIsReadOnly; }
    void SetIsReadOnly(bool v) { FIsReadOnly = v; }
    const QString& Name() const { return FName; }
    const QString& UppercaseName() const { return FUppercaseName; }
    bool NeedResult() const { return FNeedResult; }
    void SetNeedResult(bool v) { FNeedResult = v; }
    TfsCustomVariable* RefItem() const { return FRefItem; }
    void SetRefItem(TfsCustomVariable* item) { FRefItem = item; }
    QString SourcePos() const { return FSourcePos.text(); }
    void SetSourcePos(SourcePosition pos) { FSourcePos = pos; }
    SourcePosition Position() const { return FSourcePos; }
    const QString& SourceUnit() const { return FSourceUnit; }
    void SetSourceUnit(const QString& unit) { FSourceUnit = unit; }
    TfsVarType Typ() const { return FTyp; }
    void SetTyp(TfsVarType t) { FTyp = t; }
    const QString& TypeName() const { return FTypeName; }
    void SetTypeName(const QString& n) { FTypeName = n; }
    // The stored value itself.
    Variant& PValue() { return FValue; }
    // Where the value can be read without a call, for entities whose value
    // is their stored value as it stands (constants, parameters, variables
    // without a hook); nullptr otherwise.
    const Variant* DirectValue() const { return FDirect; }
    const TfsGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
    void SetOnGetVarValue(TfsGetVariableValueEvent e) {
        FOnGetVarValue = std::move(e);
        // A plain variable is read in place until a hook decides its value.
        if (FKind == EntityKind::Variable)
            FDirect = FOnGetVarValue ? nullptr : &FValue;
    }

protected:
    // The in-place case of AssignAppended for a target that keeps its value
    // in `stored`; false when stored is not left's text.
    static bool appendToStored(Variant& stored, Variant& left, const Variant* parts, int count);

    EntityKind FKind = EntityKind::Custom;
    bool FIsMacro = false;
    bool FIsProcedure = false;
    bool FIsReadOnly = false;
    bool FNeedResult = true;
    TfsVarType FTyp;
    AddedByTag FAddedBy = 0;
    TfsCustomVariable* FRefItem = nullptr;
    QString FName;
    QString FUppercaseName;
    SourcePosition FSourcePos;
    QString FSourceUnit;
    QString FTypeName;
    Variant FValue;
    const Variant* FDirect = nullptr;
    TfsGetVariableValueEvent FOnGetVarValue;
};

// The value of an entity, read in place when it can be.
inline Variant ValueOf(TfsCustomVariable* v) {
    const Variant* direct = v->DirectValue();
    return direct != nullptr ? *direct : v->GetValue();
}

// Upper case of a name for the name tables and call-backs: Unicode rules,
// independent of the locale (no Turkish dotted I).
QString UpperName(const QString& name);

} // namespace mb
