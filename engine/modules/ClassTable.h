#pragma once

// The classes of one class module with their members: registered into a
// script in table order, and dispatched by the class a member was registered
// on (by identity, never a descendant) and its upper-case name ("NAME.GET"
// and "NAME.SET" for indexed properties, the assigned value last). A class or
// name without a branch does nothing and gives 0.

#include "engine/classes/TfsHelpers.h"
#include "engine/modules/ClassMember.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace mb {

class TfsClassVariable;
class TfsScript;

// A module's method dispatcher in the form its bodies take the arguments.
using ModuleMethod = Variant (*)(ScriptObject* Instance, const HostClass* ClassType,
                                 const QString& MethodName, BuiltinArgs& args);

// The module's three dispatchers, as the script's members call them.
struct ModuleDispatchers {
    TfsCallMethodNewEvent method;
    TfsGetValueEvent get;
    TfsSetValueEvent set;
    // Where the dispatchers do nothing but look the member up in the table:
    // the classes whose method calls the method dispatcher answers so
    // (nullptr: none), and whether get and set answer every property so.
    // Those members are bound to their branch when they are registered, and
    // a call skips the dispatcher and the look-up.
    bool (*methodsFromTable)(const HostClass*) = nullptr;
    bool propertiesFromTable = false;

    ModuleDispatchers(ModuleMethod m, TfsGetValueEvent g, TfsSetValueEvent s);
};

class ClassTable {
public:
    explicit ClassTable(std::vector<ClassEntry> entries);

    const std::vector<ClassEntry>& entries() const { return entries_; }

    // Registers every class with its members, in table order. A class whose
    // name is visible already is skipped with its members. The members are
    // added when the script first uses the class (TfsClassVariable).
    void registerInto(TfsScript* script, const ModuleDispatchers& d) const;
    // Registers one class; with a table, binds the members that the
    // dispatchers answer from it (see ModuleDispatchers). The entry and the
    // table must outlive the script.
    static TfsClassVariable* registerClass(TfsScript* script, const ClassEntry& entry,
                                           const ModuleDispatchers& d, const ClassTable* table = nullptr);

    Variant call(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                 BuiltinArgs& args) const;
    Variant get(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName) const;
    void set(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName,
             const Variant& Value) const;

    // The upper-case name a declaration registers: the word after
    // "constructor", "function" or "procedure".
    static QString memberKey(const char* declaration);

private:
    struct Branch {
        const ClassMember* member = nullptr;
        bool assigning = false; // the ".SET" of an indexed property
    };
    using Branches = std::unordered_map<const HostClass*, QHash<QString, Branch>>;
    const Branch* find(const Branches& table, const HostClass* cls, const QString& name) const;
    // The branches are made at the first dispatch or binding, not when the
    // module registers its classes.
    void makeBranches() const;
    static TfsClassVariable* registerClass(TfsScript* script, const ClassEntry& entry,
                                           std::shared_ptr<const ModuleDispatchers> d, const ClassTable* table);
    static void addMembers(TfsClassVariable& cls, const ClassEntry& entry, const ModuleDispatchers& d,
                           const ClassTable* table);

    std::vector<ClassEntry> entries_;
    mutable bool branchesMade_ = false;
    mutable Branches methods_;
    mutable Branches properties_;
};

// Dispatchers that do nothing but look the member up in the module's table
// (Table gives it).
template <const ClassTable& (*Table)()> struct TableDispatchers {
    static Variant call(ScriptObject* o, const HostClass* c, const QString& name, BuiltinArgs& a) {
        return Table().call(o, c, name, a);
    }
    static Variant get(ScriptObject* o, const HostClass* c, const QString& name) {
        return Table().get(o, c, name);
    }
    static void set(ScriptObject* o, const HostClass* c, const QString& name, const Variant& v) {
        Table().set(o, c, name, v);
    }
};

} // namespace mb
