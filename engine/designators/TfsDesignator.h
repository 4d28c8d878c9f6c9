#pragma once

// Designators: the compiled form of an access path (a, a.b, a.b(x), a[i],
// F(x)). Each step names an entity and owns its argument expressions. Reading
// evaluates the steps in order, passing arguments to parameters, setting the
// context of member helpers and calling procedures and host functions;
// assigning does the same and assigns at the last step. Three fast kinds skip
// the general walk: a plain variable, a character of a string variable and an
// element of an array variable.
//
// A call that re-enters an executing script procedure saves its locals first
// and restores them after the call; the values of var arguments are captured
// before the restore and written into the arguments after it, so recursion
// keeps var results.

#include "engine/expressions/TfsExpression.h"
#include "engine/items/TfsCustomVariable.h"

#include <memory>
#include <vector>

namespace mb {

class TfsScript;
class TfsDesignator;
class TfsProcVariable;
class TfsMethodHelper;
class TfsPropertyHelper;

// One step: the entity it names and its argument expressions.
class TfsDesignatorItem : public TfsItemList {
public:
    TfsDesignatorItem() = default;

    void AddArgument(std::unique_ptr<TfsCustomExpression> argument) { Add(std::move(argument)); }
    TfsCustomExpression* Argument(int index) const { return static_cast<TfsCustomExpression*>(Item(index)); }

    bool Flag() const { return FFlag; }
    void SetFlag(bool f) { FFlag = f; }
    TfsCustomVariable* Ref() const { return FRef; }
    void SetRef(TfsCustomVariable* ref) { FRef = ref; }
    QString SourcePos() const { return FSourcePos.text(); }
    void SetSourcePos(SourcePosition pos) { FSourcePos = pos; }
    SourcePosition Position() const { return FSourcePos; }

private:
    bool FFlag = false;
    TfsCustomVariable* FRef = nullptr;
    SourcePosition FSourcePos;
};

enum class TfsDesignatorKind : std::uint8_t { dkOther = 0, dkVariable = 1, dkStringArray = 2, dkArray = 3 };

// What a late-bound designator keeps of its source: the front end compiles it
// again at first use, with the values the entities hold then.
class TfsLateBindingSource {
public:
    virtual ~TfsLateBindingSource() = default;
    virtual std::unique_ptr<TfsDesignator> Compile(TfsDesignator& target) = 0;
};

// What reading a path left for a write that follows it: for each step, the
// entity, the arguments it was given, the value before it (the previous
// step's) and its own value; the steps of a late-bound prefix nest in the
// step that stands for them.
struct TfsStepRecord {
    TfsCustomVariable* entity = nullptr;
    std::vector<Variant> args;
    Variant before;
    Variant value;
    std::vector<TfsStepRecord> inner;
};
using TfsPathRecord = std::vector<TfsStepRecord>;

// The texts that the last step of a path appends instead of assigning a
// value (AssignAppended's arguments).
struct TfsAppendedText {
    Variant* left;
    const Variant* parts;
    int count;
};

class TfsDesignator : public TfsCustomVariable {
public:
    explicit TfsDesignator(TfsScript* AProgram);
    ~TfsDesignator() override;

    TfsDesignatorItem* AddStep(TfsCustomVariable* ref, SourcePosition sourcePos = {});
    TfsDesignatorItem* GetItem(int index) const { return static_cast<TfsDesignatorItem*>(Item(index)); }

    // Sets category, type name, read-only flag and kind once the steps are complete.
    void Finalize();
    // Exchanges the steps with ADesignator and takes over its kind and type.
    void Borrow(TfsDesignator& ADesignator);

    Variant GetValue() override;
    void SetValue(Variant value) override;
    // An element of the array a variable holds is appended to where it lies;
    // any other path assigns the whole text.
    void AssignAppended(Variant&& left, const Variant* parts, int count) override;

    TfsDesignatorKind DesignatorKind() const { return FDesignatorKind; }
    TfsScript* Program() const { return FProgram; }
    TfsScript* MainProg() const { return FMainProg; }
    TfsCustomVariable* Ref1() const { return FRef1; }
    TfsDesignatorItem* Ref2() const { return FRef2; }
    void SetLateBindingSource(std::unique_ptr<TfsLateBindingSource> source) {
        FLateBinding = std::move(source);
    }
    bool LateBindingPending() const { return static_cast<bool>(FLateBinding); }
    // The last step calls a procedure: the designator gives no value to use
    // (not known while it waits to bind).
    bool CallsProcedure() const;
    // The designator stands where a value is used (a condition, an operand):
    // binding late to a procedure raises "Incompatible types", as the
    // compiler refuses one it knows.
    void SetValueRequired(bool required) { FValueRequired = required; }

    // The general walk reading every step, recorded for a write through the
    // same path (WriteRecorded), so that no argument is evaluated twice.
    Variant ReadRecorded(TfsPathRecord& record);
    // Assigns value to the path the record describes, up to and including
    // step `last`. An element of a value that no variable holds in place (an
    // element of an element, of a property, of a late-bound prefix) is
    // changed in a copy of that value, which is then assigned to the step
    // before it in turn; a step that cannot be assigned to raises "Left side
    // cannot be assigned to".
    void WriteRecorded(TfsPathRecord& record, int last, Variant value);

protected:
    Variant compute(const Variant* assign, const TfsAppendedText* append = nullptr);
    void resolveLateBinding();
    // Reads the first `count` steps into the record; the last one's value.
    Variant readSteps(TfsPathRecord& record, int count);

    TfsDesignatorKind FDesignatorKind = TfsDesignatorKind::dkOther;
    TfsScript* FMainProg;
    TfsScript* FProgram;
    TfsCustomVariable* FRef1 = nullptr;
    TfsDesignatorItem* FRef2 = nullptr;
    std::unique_ptr<TfsLateBindingSource> FLateBinding;
    bool FValueRequired = false;
};

class TfsVariableDesignator : public TfsDesignator {
public:
    explicit TfsVariableDesignator(TfsScript* AProgram) : TfsDesignator(AProgram) {}
    Variant GetValue() override { return FRefItem->GetValue(); }
    void SetValue(Variant value) override { FRefItem->SetValue(std::move(value)); }
    void AssignAppended(Variant&& left, const Variant* parts, int count) override {
        FRefItem->AssignAppended(std::move(left), parts, count);
    }
};

class TfsStringDesignator : public TfsDesignator {
public:
    explicit TfsStringDesignator(TfsScript* AProgram) : TfsDesignator(AProgram) {}
    Variant GetValue() override;
    void SetValue(Variant value) override;
};

class TfsArrayDesignator : public TfsDesignator {
public:
    explicit TfsArrayDesignator(TfsScript* AProgram) : TfsDesignator(AProgram) {}
    Variant GetValue() override;
    void SetValue(Variant value) override;
    // The element is found as SetValue finds it, its indexes evaluated once.
    void AssignAppended(Variant&& left, const Variant* parts, int count) override;

private:
    void prepare();
    const Variant* element(int* indexes);
};

// A designator of one step that calls a script procedure: the general walk
// without the loop (its kind stays dkOther; assigning uses the general walk).
class TfsProcCallDesignator : public TfsDesignator {
public:
    explicit TfsProcCallDesignator(TfsScript* AProgram) : TfsDesignator(AProgram) {}
    Variant GetValue() override;

private:
    // What a call needs, looked up at its first run: the arguments'
    // evaluators and the parameters' stored values they go to.
    bool prepare();
    Variant call(TfsProcVariable* proc);
    Variant slowCall();
    void passArguments();

    enum class Path : std::uint8_t { Unprepared, Direct, General };
    Path FPath = Path::Unprepared;
    // Some argument goes to a var parameter and is written back.
    bool FWriteBack = false;
    int FArgCount = 0;
    std::vector<TfsCustomVariable*> FArgs;
    std::vector<Variant*> FSlots;
};

// A path from an object in a plain variable or parameter through members
// of host classes: properties the registering module reads and writes
// directly and methods with member bodies, each used on the value of the
// step before it (DS.Fields[0].AsInteger). Reading and assigning hand each
// step its object and arguments straight, without the helpers' context; a
// path with a step of another kind takes the general walk.
class TfsHostChainDesignator : public TfsDesignator {
public:
    explicit TfsHostChainDesignator(TfsScript* AProgram) : TfsDesignator(AProgram) {}
    Variant GetValue() override;
    void SetValue(Variant value) override;

    // The first step is a plain variable or parameter and every other one a
    // property or method of a class.
    static bool Fits(const TfsDesignator& designator);

private:
    struct Member {
        TfsPropertyHelper* property = nullptr;
        TfsMethodHelper* method = nullptr;
        std::vector<TfsCustomVariable*> args;
        std::vector<const Variant*> fixed;
    };
    bool prepareChain();
    // Every method still has its member body (a host may replace it).
    bool chainDirect() const;
    // The value of the first `count` steps.
    Variant readChain(int count);

    enum class ChainPath : std::uint8_t { Unprepared, Direct, General };
    ChainPath FChainPath = ChainPath::Unprepared;
    // The last step is a property written directly.
    bool FChainWritable = false;
    std::vector<Member> FMembers;
};

// A designator that reads through a host helper: a call of a global host
// function (one step), or a member of the object in a plain variable or
// parameter (two steps: the variable, then the method or property). The
// arguments go straight to the helper's parameters or, for a helper bound to
// a body, straight to that body. Assigning takes the path of a chain.
class TfsHostCallDesignator : public TfsHostChainDesignator {
public:
    explicit TfsHostCallDesignator(TfsScript* AProgram) : TfsHostChainDesignator(AProgram) {}
    Variant GetValue() override;

    // The designator's steps make one of the two shapes.
    static bool Fits(const TfsDesignator& designator);

private:
    bool prepare();
    Variant call();

    enum class Path : std::uint8_t { Unprepared, Direct, General };
    Path FPath = Path::Unprepared;
    bool FVarParams = false;
    std::vector<TfsCustomVariable*> FArgs;
    std::vector<const Variant*> FFixed;
    // The variable passed to each var parameter (nullptr for the others).
    std::vector<TfsCustomVariable*> FVarHolders;
    // A global built-in function without var parameters, whose body is
    // called with the arguments and nothing else.
    TfsMethodHelper* FBodyOnly = nullptr;
    // A method of the object, not a constructor, without var parameters,
    // whose member body is called with the object and the arguments.
    TfsMethodHelper* FMemberOnly = nullptr;
    // A property of the object that its module reads directly.
    TfsPropertyHelper* FPropertyOnly = nullptr;
    Variant callMember();
};

// The first steps of a late-bound designator, computed when it binds (to learn
// the class of the object or whether the value is an array) and standing
// first in the designator from then on. The value computed at binding is
// handed out once, to the evaluation that follows, so nothing of those steps
// runs twice.
class TfsDesignatorPrefix final : public TfsCustomVariable {
public:
    explicit TfsDesignatorPrefix(std::unique_ptr<TfsDesignator> prefix);
    ~TfsDesignatorPrefix() override;
    const Variant& Compute();
    const Variant& Peek() const { return FPending; }
    Variant GetValue() override;
    // Assigning goes through the prefix's own steps.
    void SetValue(Variant value) override;
    // Reading and writing with the prefix's steps recorded (see TfsDesignator).
    Variant ReadRecorded(TfsPathRecord& record);
    void WriteRecorded(TfsPathRecord& record, Variant value);

private:
    std::unique_ptr<TfsDesignator> FPrefix;
    Variant FPending;
    TfsPathRecord FPendingRecord;
    bool FHasPending = false;
};

// Finalizes a designator and, for the fast kinds, moves it into an object of
// the specialised class (what the front end does with every designator).
std::unique_ptr<TfsDesignator> FinalizeDesignator(std::unique_ptr<TfsDesignator> designator);

} // namespace mb
