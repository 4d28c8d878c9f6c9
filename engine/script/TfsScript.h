#pragma once

// The script object: one unit of compilation and execution, and the host's
// handle on the engine. It holds a name table of entities (sorted by upper-case
// name; equal names allowed, the newest first), a parent whose names are
// visible after its own, the root statement list and the run flags that the
// statements read before each statement (break, continue, exit, terminated).
//
// Names are resolved when a script is compiled: statements and expressions
// refer to entities directly, so nothing is looked up by name while a script
// runs. A procedure's parameters and locals live in a private TfsScript of
// their own (TfsProcVariable).

#include "engine/items/TfsCustomVariable.h"
#include "engine/items/TfsItemList.h"
#include "engine/values/Variant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace mb {

class HostClass;
class ScriptObject;
class TfsClassVariable;
class TfsMethodHelper;
class TfsProcVariable;
class TfsStatement;
class TfsScript;

using TfsRunLineEvent =
    std::function<void(TfsScript* Sender, const QString& UnitName, const QString& SourcePos)>;
using TfsGetUnitEvent = std::function<void(TfsScript* Sender, const QString& UnitName, QString& UnitText)>;

// Call-backs of host functions and members (see TfsMethodHelper): the object
// (nullptr for a global function), the class the member was registered under
// (nullptr for a global function), the upper-case member name (".GET"/".SET"
// appended for indexed properties) and the arguments.
using TfsCallMethodEvent = std::function<Variant(ScriptObject* Instance, const HostClass* ClassType,
                                                 const QString& MethodName, Variant& Params)>;
using TfsCallMethodNewEvent = std::function<Variant(ScriptObject* Instance, const HostClass* ClassType,
                                                    const QString& MethodName, TfsMethodHelper& Caller)>;

// An entry of a script's name table.
struct ScriptTableEntry {
    QString key; // upper-case name
    EngineObject* object;
    TfsCustomVariable* entity; // object as an entity, or nullptr (modules, bridges)
    bool owned;
};

} // namespace mb

// The key's string and the pointers may move as plain memory.
Q_DECLARE_TYPEINFO(mb::ScriptTableEntry, Q_RELOCATABLE_TYPE);

namespace mb {

class TfsScript : public EngineObject {
public:
    TfsScript();
    ~TfsScript() override;

    // ---- name table ---------------------------------------------------------
    // Inserts under the name (newest of equal names first) and takes the
    // object over; a script entity is stamped with the current AddedBy.
    void Add(const QString& name, std::unique_ptr<EngineObject> item);
    // Lists an entity that someone else owns (a procedure's parameters in its
    // local script).
    void AddUnowned(const QString& name, TfsCustomVariable* item);
    // Removes the entry of this very object without freeing it (ownership
    // returns to the caller when the table owned it).
    [[nodiscard]] std::unique_ptr<EngineObject> Remove(EngineObject* item);
    int Count() const { return static_cast<int>(FItems.size()); }
    // The script entity at a position of the sorted table (nullptr for a module).
    TfsCustomVariable* Items(int index) const { return FItems[index].entity; }
    TfsCustomVariable* FindLocal(const QString& name) const;
    TfsCustomVariable* Find(const QString& name) const;
    TfsClassVariable* FindClass(const QString& name) const;
    // Variables[name]: the value of what Find yields (Null when nothing);
    // writing assigns it, or adds a Variant variable to this script.
    Variant GetVariable(const QString& name) const;
    void SetVariable(const QString& name, const Variant& value);
    void ClearItems(AddedByTag owner);
    void RemoveItems(AddedByTag owner);
    // Bumped whenever the table changes (caches of procedure locals use it).
    std::uint64_t TableVersion() const { return FTableVersion; }

    // ---- registration -------------------------------------------------------
    virtual TfsClassVariable* AddClass(const HostClass* AClass, const QString& Ancestor);
    virtual void AddConst(const QString& Name, const QString& Typ, const Variant& Value);
    virtual void AddEnum(const QString& Typ, const QString& Names);
    virtual void AddEnumSet(const QString& Typ, const QString& Names);
    virtual void AddComponent(ScriptObject* Form);
    virtual void AddForm(ScriptObject* Form);
    virtual void AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent,
                           const QString& Category = {}, const QString& Description = {});
    virtual void AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent, const QString& Category = {},
                           const QString& Description = {});
    virtual void AddObject(const QString& Name, ScriptObject* Obj);
    virtual void AddVariable(const QString& Name, const QString& Typ, const Variant& Value);
    virtual void AddType(const QString& TypeName, TfsVarType ParentType);
    // The method helper that the last AddMethod registered (nullptr when the
    // declaration could not be parsed).
    TfsMethodHelper* LastMethod() const { return FLastMethod; }

    // ---- compiling (TfsScriptCompile.cpp) ------------------------------------
    // Compiles Lines in the syntax SyntaxType into this script's items and
    // statements; on failure ErrorMsg, ErrorPos ("line:col") and ErrorUnit
    // tell why and where, and what was built before the error stays. An
    // unregistered syntax raises "Language '%s' not found".
    bool Compile();
    // Compile, then Execute when it succeeded; the result of Compile.
    bool Run();
    // The value of an expression in this script's syntax, computed in the
    // scope of the running procedure (or of this script); when it does not
    // compile, the compile error's text, and EvaluteRiseError is set.
    Variant Evaluate(const QString& Expression);
    // Writes the intermediate form of Lines instead of building objects.
    bool GetILCode(QIODevice& Stream);
    // Builds this script from an intermediate form read from the stream.
    bool SetILCode(QIODevice& Stream);

    // ---- running ------------------------------------------------------------
    // Frees everything except modules and what AddRTTI stamped; empties the
    // statements, the unit-line table and the error fields.
    void Clear();
    // Runs the root statement list; passes every exception on.
    void Execute();
    // Where the exception that left Execute came from: the unit and position
    // of the innermost statement it left (empty when it left none, and after
    // a run that ended normally).
    const QString& FailedPos() const { return FFailedPos; }
    const QString& FailedUnit() const { return FFailedUnit; }
    // Told by a statement while an exception leaves it; the first statement
    // told of an exception, the innermost one, keeps its place.
    void NoteFailure(const QString& UnitName, const QString& SourcePos);
    // Asks the script, and every procedure's local script below it, to stop
    // before its next statement.
    void Terminate();
    void AddRTTI();
    void ClearRTTI();
    void AddCodeLine(const QString& UnitName, SourcePosition APos);
    bool IsExecutableLine(int LineN, const QString& UnitName = {}) const;
    Variant CallFunction(const QString& Name, const Variant& Params);
    Variant CallFunction1(const QString& Name, Variant& Params);
    Variant CallFunction2(TfsProcVariable* Func, const Variant& Params);

    // ---- properties ---------------------------------------------------------
    TfsStatement* Statement() const { return FStatement.get(); }
    TfsScript* Parent() const { return FParent; }
    void SetParent(TfsScript* parent) { FParent = parent; }
    TfsScript* ProgRunning() const { return FProgRunning; }
    void SetProgRunning(TfsScript* s) { FProgRunning = s; }
    AddedByTag AddedBy() const { return FAddedBy; }
    void SetAddedBy(AddedByTag tag) { FAddedBy = tag; }
    const QStringList& Lines() const { return FLines; }
    void SetLines(const QStringList& lines) { FLines = lines; }
    QStringList& Macros() { return FMacros; }
    QStringList& IncludePath() { return FIncludePath; }
    const QString& SyntaxType() const { return FSyntaxType; }
    void SetSyntaxType(const QString& s) { FSyntaxType = s; }
    const QString& ErrorMsg() const { return FErrorMsg; }
    void SetErrorMsg(const QString& s) { FErrorMsg = s; }
    const QString& ErrorPos() const { return FErrorPos; }
    void SetErrorPos(const QString& s) { FErrorPos = s; }
    const QString& ErrorUnit() const { return FErrorUnit; }
    void SetErrorUnit(const QString& s) { FErrorUnit = s; }
    bool ExtendedCharset() const { return FExtendedCharset; }
    void SetExtendedCharset(bool v) { FExtendedCharset = v; }
    bool IsRunning() const { return FIsRunning; }
    void SetIsRunning(bool v) { FIsRunning = v; }
    bool MainProg() const { return FMainProg; }
    bool UseClassLateBinding() const { return FUseClassLateBinding; }
    void SetUseClassLateBinding(bool v) { FUseClassLateBinding = v; }
    bool EvaluteRiseError() const { return FEvaluteRiseError; }
    void SetEvaluteRiseError(bool v) { FEvaluteRiseError = v; }
    bool RTTIAdded() const { return FRTTIAdded; }

    // The run-line handler; statements look it up the parent chain, and only
    // when some script of the process has one.
    void SetOnRunLine(TfsRunLineEvent handler);
    const TfsRunLineEvent& OnRunLine() const { return FOnRunLine; }
    static bool AnyRunLineHandler() { return sRunLineHandlers > 0; }
    TfsGetUnitEvent OnGetUnit;
    TfsGetUnitEvent OnGetILUnit;
    TfsGetVariableValueEvent OnGetVarValue;

    // Run flags, read and written by the statements.
    bool FBreakCalled = false;
    bool FContinueCalled = false;
    bool FExitCalled = false;
    bool FTerminated = false;

    // The first script of the parent chain (this one included) whose MainProg
    // flag is set, or nullptr.
    TfsScript* FindMainProg();

private:
    using Entry = ScriptTableEntry;

    void insert(const QString& name, EngineObject* object, TfsCustomVariable* entity, bool owned);
    // The entity of this very table under an upper-case key, or nullptr.
    TfsCustomVariable* findKey(const QString& key) const;
    // The same for the upper case of a name of ASCII characters.
    TfsCustomVariable* findAsciiName(QStringView name) const;
    bool isVisible(const QString& name) const { return Find(name) != nullptr; }
    void addEnumValues(const QString& Typ, const QString& Names, bool set);
    void addMethodHelper(std::unique_ptr<TfsMethodHelper> helper, const QString& Category,
                         const QString& Description);
    void eraseAt(qsizetype index);
    static void TerminateScriptTree(TfsScript* script);
    void forgetFailure();

    // A QList: Entry is relocatable (see below), so that an insertion into
    // the sorted table moves the entries after it as a block of memory.
    QList<Entry> FItems;
    std::uint64_t FTableVersion = 0;
    AddedByTag FAddedBy = 0;
    bool FExtendedCharset = false;
    bool FIsRunning = false;
    bool FMainProg = false;
    bool FRTTIAdded = false;
    bool FUseClassLateBinding = false;
    bool FEvaluteRiseError = false;
    QString FErrorMsg;
    QString FErrorPos;
    QString FErrorUnit;
    QStringList FLines;
    QStringList FMacros;
    QStringList FIncludePath{QString()};
    QString FSyntaxType = QStringLiteral("PascalScript");
    TfsScript* FParent = nullptr;
    TfsScript* FProgRunning = nullptr;
    std::unique_ptr<TfsStatement> FStatement;
    QMap<QString, std::vector<int>> FUnitLines;
    TfsMethodHelper* FLastMethod = nullptr;
    TfsRunLineEvent FOnRunLine;
    std::exception_ptr FFailedException;
    QString FFailedPos;
    QString FFailedUnit;
    static int sRunLineHandlers;
};

// Splits a Names list by the comma-text rules: items separated by commas or
// blanks, an item in double quotes may contain either.
QStringList SplitCommaText(const QString& text);

} // namespace mb
