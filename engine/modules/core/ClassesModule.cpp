#include "engine/modules/core/ClassesModule.h"

#include "engine/builtins/MethodHelperArgs.h"
#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/CoreMembers.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/script/TfsScript.h"

#include <QHash>

#include <unordered_map>

namespace mb {

const std::vector<ClassEntry>& coreClassTable() {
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
        {&xmlItemClass, "TObject", xmlItemMembers()},
        {&xmlDocumentClass, "TObject", xmlDocumentMembers()},
    };
    return table;
}

namespace classes_rtti {

namespace {

// The upper-case name a declaration registers: the word after "constructor",
// "function" or "procedure".
QString memberKey(const char* declaration) {
    const QString text = QString::fromLatin1(declaration);
    qsizetype i = text.indexOf(u' ') + 1;
    qsizetype end = i;
    while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
        ++end;
    return text.mid(i, end - i).toUpper();
}

struct Branch {
    const ClassMember* member = nullptr;
    bool assigning = false; // the ".SET" of an indexed property
};

using BranchTable = std::unordered_map<const HostClass*, QHash<QString, Branch>>;

BranchTable buildBranches(bool properties) {
    BranchTable table;
    for (const ClassEntry& entry : coreClassTable()) {
        QHash<QString, Branch>& branches = table[&entry.cls()];
        for (const ClassMember& m : entry.members) {
            switch (m.kind) {
            case ClassMember::Constructor:
            case ClassMember::Method:
                if (!properties)
                    branches.insert(memberKey(m.text), {&m, false});
                break;
            case ClassMember::Property:
                if (properties)
                    branches.insert(QString::fromLatin1(m.text).toUpper(), {&m, false});
                break;
            case ClassMember::IndexProperty:
            case ClassMember::DefaultProperty:
                if (!properties) {
                    const QString key = QString::fromLatin1(m.text).toUpper();
                    branches.insert(key + QStringLiteral(".GET"), {&m, false});
                    if (m.put != nullptr)
                        branches.insert(key + QStringLiteral(".SET"), {&m, true});
                }
                break;
            }
        }
    }
    return table;
}

const Branch* findBranch(bool properties, const HostClass* cls, const QString& name) {
    static const BranchTable methods = buildBranches(false);
    static const BranchTable props = buildBranches(true);
    const BranchTable& table = properties ? props : methods;
    auto it = table.find(cls);
    if (it == table.end())
        return nullptr;
    auto b = it->second.constFind(name);
    return b == it->second.constEnd() ? nullptr : &b.value();
}

bool isFramework(const HostClass* cls) {
    return cls == &fmxObjectClass();
}

void registerClass(TfsScript* script, const ClassEntry& entry) {
    TfsClassVariable* cls = script->AddClass(&entry.cls(), QString::fromLatin1(entry.ancestor));
    if (cls == nullptr)
        return;
    const TfsCallMethodNewEvent method = [](ScriptObject* o, const HostClass* c, const QString& name,
                                            TfsMethodHelper& caller) {
        MethodHelperArgs args(caller);
        return CallMethod(o, c, name, args);
    };
    const bool framework = isFramework(&entry.cls());
    for (const ClassMember& m : entry.members) {
        const QString text = QString::fromLatin1(m.text);
        switch (m.kind) {
        case ClassMember::Constructor:
            cls->AddConstructor(text, method);
            break;
        case ClassMember::Method:
            cls->AddMethod(text, method);
            break;
        case ClassMember::Property:
            cls->AddProperty(text, QString::fromLatin1(m.type), GetProp,
                             m.set != nullptr || framework ? TfsSetValueEvent(SetProp) : TfsSetValueEvent());
            break;
        case ClassMember::IndexProperty:
            cls->AddIndexProperty(text, QString::fromLatin1(m.params), QString::fromLatin1(m.type), method,
                                  m.put == nullptr);
            break;
        case ClassMember::DefaultProperty:
            cls->AddDefaultProperty(text, QString::fromLatin1(m.params), QString::fromLatin1(m.type), method,
                                    m.put == nullptr);
            break;
        }
    }
}

} // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    struct Constant {
        const char* name;
        int value;
    };
    static const Constant kConstants[] = {
        {"fmCreate", 0xFF00},      {"fmOpenRead", 0},          {"fmOpenWrite", 1},
        {"fmOpenReadWrite", 2},    {"fmShareExclusive", 0x10}, {"fmShareDenyWrite", 0x20},
        {"fmShareDenyNone", 0x40}, {"soFromBeginning", 0},     {"soFromCurrent", 1},
        {"soFromEnd", 2},
    };
    for (const Constant& c : kConstants)
        AScript->AddConst(QString::fromLatin1(c.name), QStringLiteral("Integer"), Variant(c.value));
    AScript->AddEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    AScript->AddEnum(QStringLiteral("TPrinterOrientation"), QStringLiteral("poPortrait, poLandscape"));
    for (const ClassEntry& entry : coreClassTable())
        registerClass(AScript, entry);
}

Variant CallMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                   BuiltinArgs& args) {
    if (isFramework(ClassType)) {
        // Registered without a branch: the call does nothing.
        if (MethodName == QLatin1StringView("CLONECHILDFROMSTREAM"))
            return Variant(0);
        const FmxObjectHooks& hooks = fmxObjectHooks();
        auto* object = dynamic_cast<TFmxObject*>(Instance);
        return hooks.call && object != nullptr ? hooks.call(*object, MethodName, args) : Variant(0);
    }
    const Branch* b = findBranch(false, ClassType, MethodName);
    if (b == nullptr)
        return Variant(0);
    return b->assigning ? b->member->put(Instance, args) : b->member->call(Instance, args);
}

Variant GetProp(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName) {
    if (isFramework(ClassType)) {
        const FmxObjectHooks& hooks = fmxObjectHooks();
        auto* object = dynamic_cast<TFmxObject*>(Instance);
        return hooks.get && object != nullptr ? hooks.get(*object, PropName) : Variant(0);
    }
    const Branch* b = findBranch(true, ClassType, PropName);
    return b != nullptr ? b->member->get(Instance) : Variant(0);
}

void SetProp(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName,
             const Variant& Value) {
    if (isFramework(ClassType)) {
        const FmxObjectHooks& hooks = fmxObjectHooks();
        if (auto* object = dynamic_cast<TFmxObject*>(Instance); hooks.set && object != nullptr)
            hooks.set(*object, PropName, Value);
        return;
    }
    const Branch* b = findBranch(true, ClassType, PropName);
    if (b != nullptr && b->member->set != nullptr)
        b->member->set(Instance, Value);
}

} // namespace classes_rtti

} // namespace mb
