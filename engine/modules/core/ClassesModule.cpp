/*
 * Lists the core classes with their ancestors and members, and registers them through one
 * ClassTable. coreClassTable gives the entries, and table builds the ClassTable from them once, on
 * first use. The TFunctions constructor adds constants, enumerations and two plain types. It then
 * registers every class with dispatchers that forward to that same table. Methods and properties
 * are also bound straight to their branches, so the three dispatchers are reached only for members
 * that binding leaves out.
 */
#include "engine/modules/core/ClassesModule.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/CoreMembers.h"
#include "engine/script/TfsScript.h"

namespace mb {

const std::vector<ClassEntry>& coreClassTable() {
    // Classes are registered in this order. Each named ancestor other than TObject is an entry
    // higher up, and the root entry has an empty ancestor. Entries with {} add no members of their
    // own from this table.
    static const std::vector<ClassEntry> table = {
        {&HostClass::root, "", objectMembers()},
        {&persistentClass, "TObject", persistentMembers()},
        {&collectionItemClass, "TPersistent", {}},
        {&collectionClass, "TPersistent", collectionMembers()},
        {&listClass, "TObject", listMembers()},
        {&stringsClass, "TPersistent", stringsMembers()},
        {&stringListClass, "TStrings", stringListMembers()},
        {&streamClass, "TObject", streamMembers()},
        {&fileStreamClass, "TStream", fileStreamMembers()},
        {&memoryStreamClass, "TStream", memoryStreamMembers()},
        {&componentClass, "TPersistent", componentMembers()},
        {&rectFClass, "TPersistent", {}},
        {&matrixClass, "TPersistent", {}},
        {&pointFClass, "TPersistent", {}},
        {&vectorClass, "TPersistent", {}},
        {&fmxObjectClass, "TComponent", fmxObjectMembers()},
        // What drag handlers receive, so that they can declare it and read Files.
        {&dragObjectClass, "TPersistent", {}},
        {&xmlItemClass, "TObject", xmlItemMembers()},
        {&xmlDocumentClass, "TObject", xmlDocumentMembers()},
    };
    return table;
}

namespace classes_rtti {

namespace {

const ClassTable& table() {
    // The ClassTable takes its own copy of the entries, and its branches point into that copy, a
    // static that lasts until the process exits.
    static const ClassTable t(coreClassTable());
    return t;
}

} // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    struct Constant {
        const char* name;
        int value;
    };
    // Each value is registered as an Integer constant under its name.
    static const Constant kConstants[] = {
        {"fmCreate", 0xFF00},      {"fmOpenRead", 0},          {"fmOpenWrite", 1},
        {"fmOpenReadWrite", 2},    {"fmShareExclusive", 0x10}, {"fmShareDenyWrite", 0x20},
        {"fmShareDenyNone", 0x40}, {"soFromBeginning", 0},     {"soFromCurrent", 1},
        {"soFromEnd", 2},
    };
    for (const Constant& c : kConstants)
        AScript->AddConst(QString::fromLatin1(c.name), QStringLiteral("Integer"), Variant(c.value));
    // The second argument is the comma-separated list of the enumeration's values.
    AScript->AddEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    AScript->AddEnum(QStringLiteral("TPrinterOrientation"), QStringLiteral("poPortrait, poLandscape"));
    // Named in TFmxObject's animation members; the curve they choose is always linear.
    AScript->AddType(QStringLiteral("TAnimationType"), fvtInt);
    AScript->AddType(QStringLiteral("TInterpolationType"), fvtInt);
    // One set of dispatchers serves every class of the module.
    ModuleDispatchers dispatchers(CallMethod, GetProp, SetProp);
    // A captureless lambda converts to the function pointer; returning true binds the methods of
    // every class directly.
    dispatchers.methodsFromTable = [](const HostClass*) { return true; };
    // Properties are bound too, so their reads and writes reach the table's members without
    // GetProp and SetProp.
    dispatchers.propertiesFromTable = true;
    table().registerInto(AScript, dispatchers);
}

Variant CallMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                   BuiltinArgs& args) {
    // Reached for members left unbound, such as the .SET of an indexed property.
    return table().call(Instance, ClassType, MethodName, args);
}

Variant GetProp(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName) {
    return table().get(Instance, ClassType, PropName);
}

void SetProp(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName,
             const Variant& Value) {
    table().set(Instance, ClassType, PropName, Value);
}

} // namespace classes_rtti

} // namespace mb
