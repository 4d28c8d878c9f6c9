/*
 * Registers a module's classes into a script and dispatches their members by class identity and
 * upper-case name. registerInto hands each class to registerClass. registerClass only sets a
 * member source, so addMembers runs later, when the script first uses the class. addMembers adds
 * each member with the module's dispatchers, and binds methods and properties straight to their
 * table member when the dispatchers only look them up. The lookup maps methods_ and properties_
 * are built once, by makeBranches on the first find, whether that comes from binding or from call,
 * get or set.
 */
#include "engine/modules/ClassTable.h"

#include "engine/builtins/MethodHelperArgs.h"
#include "engine/classes/TfsClassVariable.h"
#include "engine/script/TfsScript.h"

namespace mb {

// The callback the script invokes wraps the caller's TfsMethodHelper in MethodHelperArgs, so that
// the module function m receives its arguments as BuiltinArgs; m is captured by value.
ModuleDispatchers::ModuleDispatchers(ModuleMethod m, TfsGetValueEvent g, TfsSetValueEvent s)
    : method([m](ScriptObject* o, const HostClass* c, const QString& name, TfsMethodHelper& caller) {
          MethodHelperArgs args(caller);
          return m(o, c, name, args);
      }),
      get(std::move(g)), set(std::move(s)) {}

ClassTable::ClassTable(std::vector<ClassEntry> entries) : entries_(std::move(entries)) {}

// The flag is set before the loop, so the branches are built once and every later find reuses
// them; operator[] gives each class an entry in both maps even when it has no members of that
// kind.
void ClassTable::makeBranches() const {
    branchesMade_ = true;
    for (const ClassEntry& entry : entries_) {
        QHash<QString, Branch>& methods = methods_[&entry.cls()];
        QHash<QString, Branch>& props = properties_[&entry.cls()];
        for (const ClassMember& m : entry.members) {
            switch (m.kind) {
            case ClassMember::Constructor:
            case ClassMember::Method:
                // Constructors and methods share one key space: "function IndexOf(const S:
                // String): Integer" goes to "INDEXOF". QHash::insert replaces, so a later member
                // with the same key wins.
                methods.insert(memberKey(m.text), {&m, false});
                break;
            case ClassMember::Property:
                // A property's text is its name alone, so the whole text upper-cased is its key.
                props.insert(QString::fromLatin1(m.text).toUpper(), {&m, false});
                break;
            case ClassMember::IndexProperty:
            case ClassMember::DefaultProperty: {
                const QString key = QString::fromLatin1(m.text).toUpper();
                // Indexed and default properties become method branches: "Items" yields
                // "ITEMS.GET" for reading and, only when put exists, "ITEMS.SET" marked assigning
                // so that call uses put.
                methods.insert(key + QStringLiteral(".GET"), {&m, false});
                if (m.put != nullptr)
                    methods.insert(key + QStringLiteral(".SET"), {&m, true});
                break;
            }
            // Events get no branch; addMembers registers them with their own bridge.
            case ClassMember::Event:
                break;
            }
        }
    }
}

// Takes the text after the first space up to the first character that is not a letter, digit or
// underscore, so "function Count: Integer" gives "COUNT". With no space, indexOf gives -1, i
// becomes 0 and the first word is taken.
QString ClassTable::memberKey(const char* declaration) {
    const QString text = QString::fromLatin1(declaration);
    qsizetype i = text.indexOf(u' ') + 1;
    qsizetype end = i;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
        ++end;
    return text.mid(i, end - i).toUpper();
}

void ClassTable::registerInto(TfsScript* script, const ModuleDispatchers& d) const {
    // One copy of the dispatchers serves every class of the module.
    auto shared = std::make_shared<const ModuleDispatchers>(d);
    // Each class's member source holds a reference to shared, so the dispatchers live as long as
    // any class using them, not only for this call.
    for (const ClassEntry& entry : entries_)
        registerClass(script, entry, shared, this);
}

TfsClassVariable* ClassTable::registerClass(TfsScript* script, const ClassEntry& entry,
                                            const ModuleDispatchers& d, const ClassTable* table) {
    // Makes a copy of d for this one class, because the member source outlives the caller's
    // argument.
    return registerClass(script, entry, std::make_shared<const ModuleDispatchers>(d), table);
}

TfsClassVariable* ClassTable::registerClass(TfsScript* script, const ClassEntry& entry,
                                            std::shared_ptr<const ModuleDispatchers> d, const ClassTable* table) {
    TfsClassVariable* cls = script->AddClass(&entry.cls(), QString::fromLatin1(entry.ancestor));
    // When AddClass gives nullptr, no member source is set and nothing is bound.
    if (cls == nullptr)
        return nullptr;
    // entry is captured by reference, which is why it must outlive the script; the source runs
    // addMembers at the class's first use.
    cls->SetMemberSource([&entry, d = std::move(d), table](TfsClassVariable& c) { addMembers(c, entry, *d, table); });
    return cls;
}

void ClassTable::addMembers(TfsClassVariable& classVar, const ClassEntry& entry, const ModuleDispatchers& d,
                            const ClassTable* table) {
    TfsClassVariable* cls = &classVar;
    const HostClass* hostClass = &entry.cls();
    // Methods are bound only when a table is given and the dispatchers declare this class answered
    // by it; otherwise every call goes through d.method.
    const bool bindMethods = table != nullptr && d.methodsFromTable != nullptr && d.methodsFromTable(hostClass);
    const bool bindProperties = table != nullptr && d.propertiesFromTable;
    // The body the method dispatcher would reach for the helper's calls.
    auto bindMethod = [&](TfsMethodHelper* helper) {
        if (!bindMethods || helper == nullptr)
            return;
        const Branch* b = table->find(table->methods_, hostClass, helper->CallName());
        // A .SET branch has only put, so it is not bound and keeps going through the dispatcher.
        if (b != nullptr && !b->assigning && b->member->call != nullptr)
            helper->SetDirectMember(b->member->call);
    };
    for (const ClassMember& m : entry.members) {
        const QString text = QString::fromLatin1(m.text);
        switch (m.kind) {
        case ClassMember::Constructor:
            bindMethod(cls->AddConstructor(text, d.method));
            break;
        case ClassMember::Method:
            bindMethod(cls->AddMethod(text, d.method));
            break;
        case ClassMember::Property: {
            // writable governs only the direct binding below; the script-facing set event is
            // passed whenever the member has a setter.
            const bool writable = m.set != nullptr && d.set;
            TfsPropertyHelper* p = cls->AddProperty(text, QString::fromLatin1(m.type), d.get,
                                                    m.set != nullptr ? d.set : TfsSetValueEvent());
            // No direct access when properties are not table-driven, the property was not added,
            // or there is no get dispatcher.
            if (!bindProperties || p == nullptr || !d.get)
                break;
            // The helper's upper-case name matches the whole-text key makeBranches made for the
            // property.
            const Branch* b = table->find(table->properties_, hostClass, p->UppercaseName());
            // When writable is false the direct binding gets nullptr as setter, leaving the
            // property read-only.
            if (b != nullptr && b->member->get != nullptr)
                p->SetDirectAccess(b->member->get, writable ? b->member->set : nullptr);
            break;
        }
        case ClassMember::IndexProperty:
            // The last argument marks the property read-only when the member has no put.
            bindMethod(cls->AddIndexProperty(text, QString::fromLatin1(m.params), QString::fromLatin1(m.type),
                                             d.method, m.put == nullptr));
            break;
        case ClassMember::DefaultProperty:
            bindMethod(cls->AddDefaultProperty(text, QString::fromLatin1(m.params), QString::fromLatin1(m.type),
                                               d.method, m.put == nullptr));
            break;
        case ClassMember::Event:
            cls->AddEvent(text, m.bridge());
            break;
        }
    }
}

const ClassTable::Branch* ClassTable::find(const Branches& table, const HostClass* cls,
                                           const QString& name) const {
    // The first find builds both maps, whichever one was asked for.
    if (!branchesMade_)
        makeBranches();
    // Lookup is by exact class pointer, so a descendant class finds nothing here.
    auto it = table.find(cls);
    if (it == table.end())
        return nullptr;
    auto b = it->second.constFind(name);
    return b == it->second.constEnd() ? nullptr : &b.value();
}

Variant ClassTable::call(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                         BuiltinArgs& args) const {
    const Branch* b = find(methods_, ClassType, MethodName);
    // A missing class or name yields Variant(0) rather than an error.
    if (b == nullptr)
        return Variant(0);
    // For a .SET branch put is called, with the assigned value as the last argument.
    return b->assigning ? b->member->put(Instance, args) : b->member->call(Instance, args);
}

Variant ClassTable::get(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName) const {
    const Branch* b = find(properties_, ClassType, PropName);
    // Properties without a branch read as Variant(0).
    return b != nullptr ? b->member->get(Instance) : Variant(0);
}

void ClassTable::set(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName,
                     const Variant& Value) const {
    const Branch* b = find(properties_, ClassType, PropName);
    // Writes to a missing property or one without a setter do nothing.
    if (b != nullptr && b->member->set != nullptr)
        b->member->set(Instance, Value);
}

} // namespace mb
