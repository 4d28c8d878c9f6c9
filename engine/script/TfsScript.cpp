/*
 * Keeps a script's name table, registers host items in it, and runs the script. Entries stay
 * sorted by upper-case key in FItems, so each lookup is a binary search. Find goes outward through
 * FParent until a script knows the name. Entries carry the FAddedBy stamp of their registration,
 * so Clear, ClearRTTI and RemoveItems choose what to drop by origin. Execute runs FStatement and
 * resets the run flags on every exit. NoteFailure keeps the innermost place a given exception
 * passed.
 */
#include "engine/script/TfsScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/objects/ScriptObject.h"
#include "engine/statements/TfsStatement.h"
#include "engine/values/ScriptError.h"

#include <algorithm>

namespace mb {

// Counts, over all scripts, those with a run-line handler set. SetOnRunLine adjusts it by the
// change from old to new handler, so setting the same kind twice does not count twice.
int TfsScript::sRunLineHandlers = 0;

void TfsScript::SetOnRunLine(TfsRunLineEvent handler) {
    if (FOnRunLine)
        --sRunLineHandlers;
    FOnRunLine = std::move(handler);
    if (FOnRunLine)
        ++sRunLineHandlers;
}

TfsScript::TfsScript() : FStatement(std::make_unique<TfsStatement>(this, QString(), QString())) {}

TfsScript::~TfsScript() {
    // The handler goes first so the count drops; Clear and ClearRTTI then remove what they cover.
    SetOnRunLine(nullptr);
    Clear();
    ClearRTTI();
    // What is left: module objects of a script that never had AddRTTI, and
    // entries that are not owned.
    QList<Entry> items = std::move(FItems);
    FItems.clear();
    for (Entry& e : items)
        if (e.owned)
            delete e.object;
    // The statement tree goes last, after every entry.
    FStatement.reset();
}

// ---- name table -------------------------------------------------------------

void TfsScript::insert(const QString& name, EngineObject* object, TfsCustomVariable* entity, bool owned) {
    // An entity listed under its own name has the key made already.
    QString key = entity != nullptr && entity->Name() == name ? entity->UppercaseName() : UpperName(name);
    // lower_bound puts a repeated key before its older twin, and lookups take the first match, so
    // the latest addition of a name wins.
    auto it = std::lower_bound(FItems.begin(), FItems.end(), key,
                               [](const Entry& e, const QString& k) { return e.key < k; });
    FItems.insert(it, Entry{std::move(key), object, entity, owned});
    // Counts every change to the table, insertions and erasures alike.
    ++FTableVersion;
}

void TfsScript::Add(const QString& name, std::unique_ptr<EngineObject> item) {
    EngineObject* raw = item.release();
    // Only TfsCustomVariable items get an entity pointer and the owner stamp; other objects, such
    // as modules, are listed with a null entity, and lookups return null for them.
    auto* entity = dynamic_cast<TfsCustomVariable*>(raw);
    if (entity != nullptr)
        entity->SetAddedBy(FAddedBy);
    insert(name, raw, entity, true);
}

void TfsScript::AddUnowned(const QString& name, TfsCustomVariable* item) {
    // The caller keeps ownership: Remove returns null for it and no clearing deletes it.
    insert(name, item, item, false);
}

void TfsScript::eraseAt(qsizetype index) {
    FItems.remove(index);
    ++FTableVersion;
}

// A linear search by pointer. An owned entry's ownership goes back to the caller; an unowned or
// absent item gives null.
std::unique_ptr<EngineObject> TfsScript::Remove(EngineObject* item) {
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (FItems[i].object == item) {
            bool owned = FItems[i].owned;
            eraseAt(i);
            return owned ? std::unique_ptr<EngineObject>(item) : nullptr;
        }
    }
    return nullptr;
}

TfsCustomVariable* TfsScript::findKey(const QString& key) const {
    auto it = std::lower_bound(FItems.begin(), FItems.end(), key,
                               [](const Entry& e, const QString& k) { return e.key < k; });
    // A key that matches a module entry also gives null, because its entity is null.
    if (it == FItems.end() || it->key != key)
        return nullptr;
    return it->entity;
}

namespace {

bool isAscii(QStringView name) {
    for (QChar c : name)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t upperAscii(char16_t c) {
    // Only a to z move, by 32: 'q' (0x71) becomes 'Q' (0x51); every other character is kept.
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// How a key compares with the upper case of an ASCII name, as the keys
// compare with each other, without making the upper-case name.
int compareKeyToAsciiName(QStringView key, QStringView name) {
    const qsizetype n = std::min(key.size(), name.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = key[i].unicode();
        const char16_t b = upperAscii(name[i].unicode());
        if (a != b)
            return a < b ? -1 : 1;
    }
    // On an equal prefix the shorter sorts first: key "ABC" is less than name "abcd".
    return key.size() < name.size() ? -1 : (key.size() > name.size() ? 1 : 0);
}

} // namespace

TfsCustomVariable* TfsScript::findAsciiName(QStringView name) const {
    auto it = std::lower_bound(FItems.begin(), FItems.end(), name, [](const Entry& e, QStringView n) {
        return compareKeyToAsciiName(e.key, n) < 0;
    });
    if (it == FItems.end() || compareKeyToAsciiName(it->key, name) != 0)
        return nullptr;
    return it->entity;
}

TfsCustomVariable* TfsScript::FindLocal(const QString& name) const {
    // Only this script's own table is searched; Find also searches the parents.
    if (isAscii(name))
        return findAsciiName(name);
    return findKey(UpperName(name));
}

TfsCustomVariable* TfsScript::Find(const QString& name) const {
    // Names are nearly always ASCII: they are looked up without an
    // upper-case copy; any other key is made once for the whole chain.
    if (isAscii(name)) {
        // Inner scripts come first, so a local name hides an outer one.
        for (const TfsScript* s = this; s != nullptr; s = s->FParent)
            if (TfsCustomVariable* v = s->findAsciiName(name))
                return v;
        return nullptr;
    }
    const QString key = UpperName(name);
    for (const TfsScript* s = this; s != nullptr; s = s->FParent)
        if (TfsCustomVariable* v = s->findKey(key))
            return v;
    return nullptr;
}

TfsClassVariable* TfsScript::FindClass(const QString& name) const {
    TfsCustomVariable* v = Find(name);
    // The nearest match decides: a variable hiding an outer class of the same name gives null.
    if (v != nullptr && v->Kind() == EntityKind::Class)
        return static_cast<TfsClassVariable*>(v);
    return nullptr;
}

Variant TfsScript::GetVariable(const QString& name) const {
    TfsCustomVariable* v = Find(name);
    return v != nullptr ? v->GetValue() : Variant::null();
}

void TfsScript::SetVariable(const QString& name, const Variant& value) {
    // An unknown name becomes a new Variant variable in this script, not in the parent where the
    // search went on.
    if (TfsCustomVariable* v = Find(name))
        v->SetValue(value);
    else
        AddVariable(name, QStringLiteral("Variant"), value);
}

void TfsScript::RemoveItems(AddedByTag owner) {
    // Walking backwards keeps the indexes still to visit valid after an erase; the entry is copied
    // because eraseAt removes it.
    for (qsizetype i = FItems.size(); i-- > 0;) {
        Entry e = FItems[i];
        if (e.entity != nullptr && e.entity->AddedBy() == owner) {
            eraseAt(i);
            if (e.owned)
                delete e.object;
        }
    }
}

void TfsScript::ClearItems(AddedByTag owner) {
    RemoveItems(owner);
    // Besides the owner's items, the compiled statements and the executable-line map are dropped
    // for the whole script.
    FStatement->Clear();
    FUnitLines.clear();
}

// ---- registration -----------------------------------------------------------

TfsClassVariable* TfsScript::AddClass(const HostClass* AClass, const QString& Ancestor) {
    // Refused when the name is already visible here or in a parent, so an inner script cannot
    // register a second class under that name.
    if (AClass == nullptr || isVisible(AClass->name()))
        return nullptr;
    auto cls = std::make_unique<TfsClassVariable>(AClass, Ancestor);
    TfsClassVariable* raw = cls.get();
    raw->SetProgram(this);
    Add(AClass->name(), std::move(cls));
    // Called after Add, once the class is in the table.
    raw->SetInheritsDefProperty();
    return raw;
}

void TfsScript::AddConst(const QString& Name, const QString& Typ, const Variant& Value) {
    if (isVisible(Name))
        return;
    auto v = std::make_unique<TfsVariable>(Name, VarTypeOfTypeName(Typ, this), Typ);
    v->SetValue(Value);
    v->SetIsReadOnly(true);
    Add(Name, std::move(v));
}

void TfsScript::addEnumValues(const QString& Typ, const QString& Names, bool set) {
    Add(Typ, std::make_unique<TfsVariable>(Typ, fvtEnum, Typ));
    // AddEnum("T", "a, b, c") gives a=0, b=1, c=2; AddEnumSet gives a=1, b=2, c=4.
    int value = set ? 1 : 0;
    for (const QString& raw : SplitCommaText(Names)) {
        QString name = raw.trimmed();
        auto v = std::make_unique<TfsVariable>(name, fvtEnum, Typ);
        v->SetValue(Variant(value));
        v->SetIsReadOnly(true);
        Add(name, std::move(v));
        value = set ? value * 2 : value + 1;
    }
}

void TfsScript::AddEnum(const QString& Typ, const QString& Names) {
    addEnumValues(Typ, Names, false);
}
void TfsScript::AddEnumSet(const QString& Typ, const QString& Names) {
    addEnumValues(Typ, Names, true);
}

void TfsScript::AddComponent(ScriptObject* Form) {
    if (Form == nullptr)
        return;
    const HostClass* cls = Form->hostClass();
    if (cls == nullptr)
        return;
    TfsClassVariable* classVar = FindClass(cls->name());
    // An unknown class is added only when it descends from a registered TForm or TDataModule;
    // otherwise neither its components nor the object itself are added.
    if (classVar == nullptr) {
        TfsClassVariable* form = FindClass(QStringLiteral("TForm"));
        TfsClassVariable* dataModule = FindClass(QStringLiteral("TDataModule"));
        QString ancestor;
        if (form != nullptr && cls->inheritsFrom(form->ClassRef()))
            ancestor = QStringLiteral("TForm");
        else if (dataModule != nullptr && cls->inheritsFrom(dataModule->ClassRef()))
            ancestor = QStringLiteral("TDataModule");
        else
            return;
        classVar = AddClass(cls, ancestor);
        if (classVar == nullptr)
            return;
    }
    // Components go to the class first, then the form itself becomes a variable.
    for (ScriptObject* c : Form->ownedComponents())
        if (c != nullptr)
            classVar->AddComponent(c);
    AddObject(Form->componentName(), Form);
}

void TfsScript::AddForm(ScriptObject* Form) {
    AddComponent(Form);
}

void TfsScript::addMethodHelper(std::unique_ptr<TfsMethodHelper> helper, const QString& Category,
                                const QString& Description) {
    helper->SetCategory(Category);
    // An empty description falls back to the method's name.
    helper->SetDescription(Description.isEmpty() ? helper->Name() : Description);
    FLastMethod = helper.get();
    // The name is copied first: within one call the unique_ptr argument may be moved from before
    // Name() would be read.
    QString name = helper->Name();
    Add(name, std::move(helper));
}

void TfsScript::AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent, const QString& Category,
                          const QString& Description) {
    auto helper = std::make_unique<TfsMethodHelper>(Syntax, this);
    helper->SetOnCallNew(std::move(CallEvent));
    addMethodHelper(std::move(helper), Category, Description);
}

void TfsScript::AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent, const QString& Category,
                          const QString& Description) {
    auto helper = std::make_unique<TfsMethodHelper>(Syntax, this);
    helper->SetOnCall(std::move(CallEvent));
    addMethodHelper(std::move(helper), Category, Description);
}

void TfsScript::AddObject(const QString& Name, ScriptObject* Obj) {
    const HostClass* cls = Obj != nullptr ? Obj->hostClass() : nullptr;
    // A null object or one without a host class is typed TObject.
    AddVariable(Name, cls != nullptr ? cls->name() : QStringLiteral("TObject"), Variant::fromObject(Obj));
}

void TfsScript::AddVariable(const QString& Name, const QString& Typ, const Variant& Value) {
    if (isVisible(Name))
        return;
    auto v = std::make_unique<TfsVariable>(Name, VarTypeOfTypeName(Typ, this), Typ);
    v->SetValue(Value);
    // Variables made here share the script's OnGetVarValue handler at the time they are added.
    v->SetOnGetVarValue(OnGetVarValue);
    Add(Name, std::move(v));
}

void TfsScript::AddType(const QString& TypeName, TfsVarType ParentType) {
    if (isVisible(TypeName))
        return;
    Add(TypeName, std::make_unique<TfsTypeVariable>(TypeName, ParentType, QString()));
}

// ---- running ----------------------------------------------------------------

void TfsScript::Clear() {
    // Keeps registration modules and items stamped kAddedByRTTI; everything else goes, and owned
    // entries are deleted.
    for (qsizetype i = FItems.size(); i-- > 0;) {
        Entry e = FItems[i];
        if (e.entity == nullptr) {
            if (dynamic_cast<TfsRTTIModule*>(e.object) != nullptr)
                continue; // registration modules stay
        } else if (e.entity->AddedBy() == kAddedByRTTI) {
            continue;
        }
        eraseAt(i);
        if (e.owned)
            delete e.object;
    }
    FStatement->Clear();
    FUnitLines.clear();
    FErrorPos.clear();
    FErrorMsg.clear();
    FErrorUnit.clear();
    // FLastMethod may point at a deleted helper, so it is reset.
    FLastMethod = nullptr;
}

void TfsScript::Execute() {
    forgetFailure();
    FExitCalled = false;
    FTerminated = false;
    FBreakCalled = false;
    FContinueCalled = false;
    FIsRunning = true;
    FMainProg = true;
    // The guard runs on normal return and on an exception alike, so no flag stays set after a run.
    struct Reset {
        TfsScript* s;
        ~Reset() {
            s->FExitCalled = false;
            s->FTerminated = false;
            s->FIsRunning = false;
            s->FBreakCalled = false;
            s->FContinueCalled = false;
            // Raw instances the run made and never constructed can no longer
            // be reached.
            RawInstance::destroyAll();
        }
    } reset{this};
    // forgetFailure runs on both paths unless the escaping exception is the one already noted,
    // whose place the caller still needs.
    try {
        FStatement->Execute();
    } catch (...) {
        // What a handled error left behind does not describe this one.
        if (std::current_exception() != FFailedException)
            forgetFailure();
        throw;
    }
    forgetFailure();
}

void TfsScript::forgetFailure() {
    FFailedException = nullptr;
    FFailedPos.clear();
    FFailedUnit.clear();
}

// Each statement an exception passes calls this; the first call for an exception records the
// place, and outer statements rethrowing the same object keep it.
void TfsScript::NoteFailure(const QString& UnitName, const QString& SourcePos) {
    // The exception object tells whether an inner statement has spoken: a
    // rethrown exception is the same object, a new one is another.
    std::exception_ptr current = std::current_exception();
    if (current == FFailedException)
        return;
    FFailedException = std::move(current);
    FFailedUnit = UnitName;
    FFailedPos = SourcePos;
}

void TfsScript::TerminateScriptTree(TfsScript* script) {
    // Both flags are set on this script and, recursively, on the script of each procedure in its
    // table.
    script->FExitCalled = true;
    script->FTerminated = true;
    for (const Entry& e : script->FItems)
        if (e.entity != nullptr && e.entity->Kind() == EntityKind::Proc)
            TerminateScriptTree(static_cast<TfsProcVariable*>(e.entity)->Prog());
}

void TfsScript::Terminate() {
    TerminateScriptTree(this);
}

void TfsScript::AddRTTI() {
    if (FRTTIAdded)
        return;
    // Every item created here carries kAddedByRTTI; the guard puts the stamp back to 0 even if
    // creating a module throws, and FRTTIAdded then stays false.
    FAddedBy = kAddedByRTTI;
    struct Restore {
        TfsScript* s;
        ~Restore() { s->FAddedBy = 0; }
    } restore{this};
    for (const ScriptModuleClass& module : ScriptRTTIModules())
        Add(QString(), module.create(this));
    FRTTIAdded = true;
}

void TfsScript::ClearRTTI() {
    if (!FRTTIAdded)
        return;
    for (qsizetype i = FItems.size(); i-- > 0;) {
        Entry e = FItems[i];
        // Modules are recognised by type, other registered items by their stamp.
        bool module = e.entity == nullptr && dynamic_cast<TfsRTTIModule*>(e.object) != nullptr;
        bool stamped = e.entity != nullptr && e.entity->AddedBy() == kAddedByRTTI;
        if (module || stamped) {
            eraseAt(i);
            if (e.owned)
                delete e.object;
        }
    }
    FRTTIAdded = false;
}

void TfsScript::AddCodeLine(const QString& UnitName, SourcePosition APos) {
    const int line = APos.line();
    std::vector<int>& lines = FUnitLines[UnitName];
    // Each unit's list stays sorted and free of repeats, so IsExecutableLine can binary-search it.
    auto it = std::lower_bound(lines.begin(), lines.end(), line);
    if (it == lines.end() || *it != line)
        lines.insert(it, line);
}

bool TfsScript::IsExecutableLine(int LineN, const QString& UnitName) const {
    auto it = FUnitLines.constFind(UnitName);
    if (it == FUnitLines.cend())
        return false;
    return std::binary_search(it->begin(), it->end(), LineN);
}

TfsScript* TfsScript::FindMainProg() {
    for (TfsScript* s = this; s != nullptr; s = s->FParent)
        if (s->FMainProg)
            return s;
    return nullptr;
}

Variant TfsScript::CallFunction2(TfsProcVariable* Func, const Variant& Params) {
    if (Func == nullptr)
        return Variant::null();
    // Array elements fill parameters in order: bounds 1..3 fill parameters 0, 1 and 2, and a
    // fourth element against three parameters raises ListIndex with "3"; a non-array leaves the
    // parameters as they are.
    if (Params.isArray()) {
        int high = Params.arrayHighBound(1);
        int low = Params.arrayLowBound(1);
        for (int i = low; i <= high; ++i) {
            if (i - low >= Func->Count())
                raiseError(ErrorKind::ListIndex, QString::number(i - low));
            Func->GetParam(i - low)->SetValue(Params.arrayElement(i));
        }
    }
    // The result is read through the procedure's GetValue.
    return Func->GetValue();
}

Variant TfsScript::CallFunction(const QString& Name, const Variant& Params) {
    TfsCustomVariable* v = FindLocal(Name);
    if (v == nullptr || v->Kind() != EntityKind::Proc)
        return Variant::null();
    return CallFunction2(static_cast<TfsProcVariable*>(v), Params);
}

Variant TfsScript::CallFunction1(const QString& Name, Variant& Params) {
    TfsCustomVariable* v = FindLocal(Name);
    if (v == nullptr || v->Kind() != EntityKind::Proc)
        return Variant::null();
    auto* proc = static_cast<TfsProcVariable*>(v);
    Variant result = CallFunction2(proc, Params);
    if (Params.isArray()) {
        int low = Params.arrayLowBound(1);
        int high = Params.arrayHighBound(1);
        // Parameter values are copied back into the array, element by element, only as far as both
        // reach.
        for (int i = low; i <= high && i - low < proc->Count(); ++i)
            Params.setArrayElement(i, proc->GetParam(i - low)->GetValue());
    }
    return result;
}

// ---- helpers ----------------------------------------------------------------

QStringList SplitCommaText(const QString& text) {
    // Blanks (code 32 or lower) and commas separate items; a quoted item may hold both, and ""
    // inside it stands for one quote. Example: a, "b,c" "x""y" gives a, b,c and x"y.
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isBlank = [](QChar c) { return c.unicode() <= 32; };
    while (i < n) {
        while (i < n && (isBlank(text[i]) || text[i] == u','))
            ++i;
        if (i >= n)
            break;
        if (text[i] != u'"') {
            // A plain item is taken in one piece.
            const qsizetype start = i;
            // A quote inside a plain item is kept as it is: ab"c stays one item.
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                ++i;
            out << text.mid(start, i - start);
            continue;
        }
        QString item;
        ++i;
        while (i < n) {
            if (text[i] == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    item += u'"';
                    i += 2;
                    continue;
                }
                // The closing quote ends the item; an unclosed quote takes the rest of the text.
                ++i;
                break;
            }
            item += text[i++];
        }
        out << item;
    }
    return out;
}

} // namespace mb
