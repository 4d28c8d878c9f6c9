#include "engine/parser/ILBuilder.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/expressions/TfsSetExpression.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/Declarations.h"
#include "engine/language/EngineMessages.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ScriptObject.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatements.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLDocument.h"
#include "engine/xml/TfsXMLItem.h"

#include <algorithm>

namespace mb {

namespace {

// Element names of the intermediate form are lower case; a form read from a
// stream may spell them otherwise.
QString lowerName(const TfsXMLItem& e) {
    const QString& name = e.Name();
    for (QChar c : name)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            return name.toLower();
    return name;
}

bool is(const TfsXMLItem& e, QLatin1StringView name) {
    const QString& n = e.Name();
    return n.size() == name.size() && (n == name || n.compare(name, Qt::CaseInsensitive) == 0);
}

// An attribute of an element. The walker writes them as name="value" with
// lower-case names, which a plain scan finds; anything else goes through
// the general reader.
QString attribute(const TfsXMLItem& e, QStringView name) {
    // Attribute texts are a few dozen characters: plain loops beat the
    // library's vectorised searches here.
    const QChar* raw = e.Text().constData();
    const qsizetype size = e.Text().size();
    const qsizetype n = name.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && raw[i] == u' ')
            ++i;
        const qsizetype nameStart = i;
        while (i < size && raw[i] != u'=')
            ++i;
        if (i + 1 >= size || raw[i + 1] != u'"')
            break;
        const qsizetype from = i + 2;
        qsizetype to = from;
        bool escaped = false;
        while (to < size && raw[to] != u'"') {
            escaped = escaped || raw[to] == u'&';
            ++to;
        }
        bool same = i - nameStart == n;
        for (qsizetype k = 0; same && k < n; ++k)
            same = raw[nameStart + k] == name[k];
        if (same)
            return escaped ? e.GetProp(name) : QString(raw + from, to - from);
        i = to + 1;
    }
    return e.GetProp(name);
}

QString textOf(const TfsXMLItem& e) {
    return attribute(e, u"text");
}

QString posOf(const TfsXMLItem& e) {
    return attribute(e, u"pos");
}

// The first direct child of that name, or nullptr.
const TfsXMLItem* childNamed(const TfsXMLItem& e, QLatin1StringView name) {
    for (int i = 0; i < e.Count(); ++i)
        if (is(*e.GetItems(i), name))
            return e.GetItems(i);
    return nullptr;
}

// The type-alias section of a program element, which stands last.
const TfsXMLItem* typesOf(const TfsXMLItem& e) {
    for (int i = e.Count() - 1; i >= 0; --i)
        if (is(*e.GetItems(i), QLatin1StringView("types")))
            return e.GetItems(i);
    return nullptr;
}

// What a designator that binds late keeps of its source: a copy of its
// element, compiled again at the first use with the values of that moment.
class ILDesignatorSource final : public TfsLateBindingSource {
public:
    ILDesignatorSource(std::unique_ptr<TfsXMLItem> element, std::shared_ptr<ILSources> sources, QString unit)
        : element_(std::move(element)), sources_(std::move(sources)), unit_(std::move(unit)) {}

    std::unique_ptr<TfsDesignator> Compile(TfsDesignator& target) override {
        ILBuilder builder(target.Program(), sources_);
        builder.SetRunTime(true);
        builder.SetUnitName(unit_);
        return builder.DoDesignator(*element_, target.Program(), emNone);
    }

private:
    std::unique_ptr<TfsXMLItem> element_;
    std::shared_ptr<ILSources> sources_;
    QString unit_;
};

// The value of the first steps of a late-bound designator, computed when it
// binds (to learn the class of the object) and handed out once to the
// evaluation that follows, so nothing of those steps runs twice.
class PrefixValue final : public TfsCustomVariable {
public:
    explicit PrefixValue(std::unique_ptr<TfsDesignator> prefix)
        : TfsCustomVariable(QString(), fvtVariant, QString()), prefix_(std::move(prefix)) {
        FKind = EntityKind::Other;
        FIsReadOnly = true;
    }
    const Variant& Compute() {
        pending_ = prefix_->GetValue();
        hasPending_ = true;
        return pending_;
    }
    const Variant& Peek() const { return pending_; }
    Variant GetValue() override {
        if (hasPending_) {
            hasPending_ = false;
            return std::move(pending_);
        }
        return prefix_->GetValue();
    }
    void SetValue(Variant) override {}

private:
    std::unique_ptr<TfsDesignator> prefix_;
    Variant pending_;
    bool hasPending_ = false;
};

// An omitted optional argument: the parameter's default value. Read when the
// call runs, so that a routine may be called before the declaration that
// computes its defaults has been built.
class DefaultArgument final : public TfsCustomExpression {
public:
    explicit DefaultArgument(TfsParamItem* param) : param_(param) {
        FTyp = param->Typ();
        FTypeName = param->TypeName();
        FIsReadOnly = true;
    }
    Variant GetValue() override { return param_->DefValue(); }
    void SetValue(Variant) override {}

private:
    TfsParamItem* param_;
};

} // namespace

// ---- source texts -----------------------------------------------------------

void ILSources::setText(const QString& unit, const QString& text) {
    texts_.insert(unit, Text{text, {}});
}

int ILSources::offsetOf(Text& t, const QString& position) {
    const qsizetype colon = position.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return -1;
    bool okLine = false;
    bool okColumn = false;
    const int line = QStringView(position).left(colon).toInt(&okLine);
    const int column = QStringView(position).mid(colon + 1).toInt(&okColumn);
    if (!okLine || !okColumn)
        return -1;
    if (t.lineStarts.empty()) {
        t.lineStarts.push_back(0);
        for (qsizetype i = 0; i < t.text.size(); ++i)
            if (t.text[i].unicode() == 10)
                t.lineStarts.push_back(int(i + 1));
    }
    if (line < 1 || line > int(t.lineStarts.size()) || column < 1)
        return -1;
    const int offset = t.lineStarts[size_t(line - 1)] + column - 1;
    return offset <= t.text.size() ? offset : -1;
}

QString ILSources::between(const QString& unit, const QString& from, const QString& to) {
    auto it = texts_.find(unit);
    if (it == texts_.end() || from.isEmpty() || to.isEmpty())
        return QString();
    const int a = offsetOf(*it, from);
    const int b = offsetOf(*it, to);
    if (a < 0 || b < a)
        return QString();
    return it->text.mid(a, b - a);
}

// ---- the builder ------------------------------------------------------------

ILBuilder::ILBuilder(TfsScript* program, std::shared_ptr<ILSources> sources, const TfsXMLItem* grammarTypes)
    : FProgram(program), FSources(std::move(sources)), FGrammarTypes(grammarTypes) {
    if (!FSources)
        FSources = std::make_shared<ILSources>();
}

ILBuilder::~ILBuilder() = default;

void ILBuilder::setErrorPos(const TfsXMLItem& element) {
    FErrorElement = &element;
}

void ILBuilder::setErrorPos(const QString& pos) {
    FErrorElement = nullptr;
    FErrorPos = pos;
}

QString ILBuilder::errorPos() const {
    return FErrorElement != nullptr ? posOf(*FErrorElement) : FErrorPos;
}

void ILBuilder::ParseILScript(TfsXMLItem& root) {
    FWithList.clear();
    FProgram->SetErrorUnit(QString());
    FUnitName.clear();
    FILRoot = &root;
    try {
        ParseProgramNode(root, FProgram);
        FProgram->SetErrorPos(QString());
    } catch (const ScriptError& e) {
        FProgram->SetErrorMsg(e.message());
        FProgram->SetErrorPos(errorPos());
        FProgram->SetErrorUnit(FUnitName);
    } catch (const std::exception& e) {
        FProgram->SetErrorMsg(QString::fromUtf8(e.what()));
        FProgram->SetErrorPos(errorPos());
        FProgram->SetErrorUnit(FUnitName);
    }
}

void ILBuilder::ParseProgramNode(const TfsXMLItem& element, TfsScript* script) {
    const TfsXMLItem* saved = FProgRoot;
    const TfsXMLItem* savedTypes = FProgRootTypes;
    FProgRoot = &element;
    FProgRootTypes = typesOf(element);
    DeclareRoutinesFirstPass(element, script);
    BuildStatementList(element, script, script->Statement());
    FProgRoot = saved;
    FProgRootTypes = savedTypes;
}

void ILBuilder::DeclareRoutinesFirstPass(const TfsXMLItem& element, TfsScript* script) {
    for (int i = 0; i < element.Count(); ++i) {
        const TfsXMLItem& c = *element.GetItems(i);
        if (is(c, QLatin1StringView("compoundstmt")))
            DeclareRoutinesFirstPass(c, script);
        else if (is(c, QLatin1StringView("procedure")) || is(c, QLatin1StringView("function")))
            DeclareRoutine(c, script);
    }
}

void ILBuilder::BuildStatementList(const TfsXMLItem& element, TfsScript* script, TfsStatement* list) {
    for (int i = 0; i < element.Count(); ++i)
        BuildStatement(*element.GetItems(i), script, list);
}

template <class T> T* ILBuilder::append(TfsStatement* list, std::unique_ptr<T> statement) {
    FProgram->AddCodeLine(FUnitName, statement->SourcePos());
    return list->Add(std::move(statement));
}

void ILBuilder::BuildStatement(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    using Builder = void (ILBuilder::*)(const TfsXMLItem&, TfsScript*, TfsStatement*);
    static const QHash<QString, Builder> kBuilders = {
        {QStringLiteral("assignstmt"), &ILBuilder::buildAssignStatement},
        {QStringLiteral("callstmt"), &ILBuilder::buildCallStatement},
        {QStringLiteral("delete"), &ILBuilder::buildDelete},
        {QStringLiteral("ifstmt"), &ILBuilder::buildIf},
        {QStringLiteral("casestmt"), &ILBuilder::buildCase},
        {QStringLiteral("forstmt"), &ILBuilder::buildFor},
        {QStringLiteral("vbforstmt"), &ILBuilder::buildVbFor},
        {QStringLiteral("cppforstmt"), &ILBuilder::buildCppFor},
        {QStringLiteral("whilestmt"), &ILBuilder::buildWhile},
        {QStringLiteral("repeatstmt"), &ILBuilder::buildRepeat},
        {QStringLiteral("trystmt"), &ILBuilder::buildTry},
        {QStringLiteral("break"), &ILBuilder::buildJump<TfsBreakStmt>},
        {QStringLiteral("continue"), &ILBuilder::buildJump<TfsContinueStmt>},
        {QStringLiteral("exit"), &ILBuilder::buildJump<TfsExitStmt>},
        {QStringLiteral("return"), &ILBuilder::buildReturn},
        {QStringLiteral("with"), &ILBuilder::buildWith},
        {QStringLiteral("compoundstmt"), &ILBuilder::BuildStatementList},
        {QStringLiteral("uses"), &ILBuilder::buildUses},
        {QStringLiteral("var"), &ILBuilder::buildVarDeclaration},
        {QStringLiteral("const"), &ILBuilder::buildConst},
        {QStringLiteral("procedure"), &ILBuilder::BuildRoutineBody},
        {QStringLiteral("function"), &ILBuilder::BuildRoutineBody},
    };
    // Anything else (empty statements, names, types, parameters) builds nothing.
    if (const Builder builder = kBuilders.value(lowerName(e)))
        (this->*builder)(e, script, list);
}

void ILBuilder::buildAssignStatement(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    // "Set x = e" wraps the assignment it introduces.
    if (e.Count() == 1 && is(*e.GetItems(0), QLatin1StringView("assignstmt"))) {
        buildAssignStatement(*e.GetItems(0), script, list);
        return;
    }
    if (e.Count() < 2)
        return;
    const bool withModificator = e.Count() > 2 && is(*e.GetItems(1), QLatin1StringView("modificator"));
    buildAssignment(*e.GetItems(0), withModificator ? e.GetItems(1) : nullptr,
                    *e.GetItems(withModificator ? 2 : 1), posOf(e), script, list);
}

void ILBuilder::buildCallStatement(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    buildCall(e, script, list, emNone);
}

void ILBuilder::buildDelete(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    buildCall(e, script, list, emFree);
}

template <class Statement>
std::unique_ptr<Statement> ILBuilder::conditional(const TfsXMLItem& e, TfsScript* script) {
    setErrorPos(e);
    auto statement = std::make_unique<Statement>(script, FUnitName, posOf(e));
    statement->Condition = BuildExpression(*e.GetItems(0), script);
    return statement;
}

template <class Jump> void ILBuilder::buildJump(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    append(list, std::make_unique<Jump>(script, FUnitName, posOf(e)));
}

// ---- statements -------------------------------------------------------------

void ILBuilder::buildAssignment(const TfsXMLItem& target, const TfsXMLItem* modificator,
                                const TfsXMLItem& source, const QString& pos, TfsScript* script,
                                TfsStatement* list) {
    std::unique_ptr<TfsDesignator> designator = DoDesignator(target, script, emNone);
    QString op = modificator != nullptr ? textOf(*modificator) : QString();
    std::unique_ptr<TfsExpression> expression = BuildExpression(source, script);
    if (designator->IsReadOnly())
        raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    RequireCompatible(designator.get(), expression.get());
    if (modificator == nullptr)
        op = expression->Optimize(designator.get());
    std::unique_ptr<TfsAssignmentStmt> statement;
    switch (op.isEmpty() ? u' ' : op[0].unicode()) {
    case u'*':
        statement = std::make_unique<TfsAssignMulStmt>(script, FUnitName, pos);
        break;
    case u'+':
        statement = std::make_unique<TfsAssignPlusStmt>(script, FUnitName, pos);
        break;
    case u'-':
        statement = std::make_unique<TfsAssignMinusStmt>(script, FUnitName, pos);
        break;
    case u'/':
        statement = std::make_unique<TfsAssignDivStmt>(script, FUnitName, pos);
        break;
    default:
        statement = std::make_unique<TfsAssignmentStmt>(script, FUnitName, pos);
        break;
    }
    statement->SetParts(std::move(designator), std::move(expression));
    statement->Optimize();
    append(list, std::move(statement));
}

void ILBuilder::buildCall(const TfsXMLItem& e, TfsScript* script, TfsStatement* list, TfsEmitOp emitOp) {
    setErrorPos(e);
    if (e.Count() < 1)
        return;
    auto statement = std::make_unique<TfsCallStmt>(script, FUnitName, posOf(e));
    std::unique_ptr<TfsDesignator> designator = DoDesignator(*e.GetItems(0), script, emitOp);
    if (emitOp == emNone && e.Count() > 1) {
        statement->Modificator = textOf(*e.GetItems(1));
        if (designator->IsReadOnly())
            raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    }
    statement->SetDesignator(std::move(designator));
    append(list, std::move(statement));
}

void ILBuilder::buildIf(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsIfStmt> statement = conditional<TfsIfStmt>(e, script);
    // The branches go by name: a then part without statements may be left
    // out, and the else part is then second.
    for (int i = 1; i < e.Count(); ++i) {
        const TfsXMLItem& c = *e.GetItems(i);
        if (is(c, QLatin1StringView("thenstmt")))
            BuildStatementList(c, script, statement.get());
        else if (is(c, QLatin1StringView("elsestmt")))
            BuildStatementList(c, script, statement->ElseStmt());
    }
    append(list, std::move(statement));
}

void ILBuilder::buildCase(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsCaseStmt> statement = conditional<TfsCaseStmt>(e, script);
    for (int i = 1; i < e.Count(); ++i) {
        const TfsXMLItem& c = *e.GetItems(i);
        if (!is(c, QLatin1StringView("caseselector"))) {
            if (i == e.Count() - 1)
                BuildStatement(c, script, statement->ElseStmt());
            continue;
        }
        if (c.Count() < 1)
            continue;
        // A branch whose statement is empty still takes its values: they
        // select nothing rather than the else part.
        setErrorPos(c);
        auto selector = std::make_unique<TfsCaseSelector>(script, FUnitName, posOf(c));
        selector->SetExpression = BuildSet(*c.GetItems(0), script);
        if (c.Count() > 1)
            BuildStatement(*c.GetItems(1), script, selector.get());
        statement->Add(std::move(selector));
    }
    append(list, std::move(statement));
}

TfsCustomVariable* ILBuilder::loopVariable(const TfsXMLItem& ident, TfsScript* script) {
    setErrorPos(ident);
    TfsCustomVariable* variable = ResolveName(script, textOf(ident));
    const TfsVarType typ = variable->Typ();
    if (!variable->IsVariable() || (typ != fvtInt && typ != fvtFloat && typ != fvtVariant && typ != fvtInt64))
        raiseEngineError(EngineMessage::ForLoopVariable);
    // The loop stores its value directly: a constant would be overwritten.
    if (variable->IsReadOnly())
        raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    return variable;
}

std::unique_ptr<TfsExpression> ILBuilder::boundExpression(const TfsXMLItem& expr, TfsScript* script,
                                                          const TfsCustomVariable* target) {
    std::unique_ptr<TfsExpression> expression = BuildExpression(expr, script);
    RequireCompatible(target, expression.get());
    return expression;
}

void ILBuilder::buildFor(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsForStmt>(script, FUnitName, posOf(e));
    if (e.Count() < 3)
        return;
    statement->Variable = loopVariable(*e.GetItems(0), script);
    statement->BeginValue = boundExpression(*e.GetItems(1), script, statement->Variable);
    int next = 2;
    if (is(*e.GetItems(2), QLatin1StringView("downto"))) {
        statement->Down = true;
        next = 3;
    }
    if (next < e.Count())
        statement->EndValue = boundExpression(*e.GetItems(next), script, statement->Variable);
    if (next + 1 < e.Count())
        BuildStatement(*e.GetItems(next + 1), script, statement.get());
    append(list, std::move(statement));
}

void ILBuilder::buildVbFor(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsVbForStmt>(script, FUnitName, posOf(e));
    if (e.Count() < 3)
        return;
    statement->Variable = loopVariable(*e.GetItems(0), script);
    statement->BeginValue = boundExpression(*e.GetItems(1), script, statement->Variable);
    statement->EndValue = boundExpression(*e.GetItems(2), script, statement->Variable);
    int body = 3;
    if (e.Count() > 3 && is(*e.GetItems(3), QLatin1StringView("expr"))) {
        statement->Step = boundExpression(*e.GetItems(3), script, statement->Variable);
        body = 4;
    }
    if (body < e.Count())
        BuildStatement(*e.GetItems(body), script, statement.get());
    append(list, std::move(statement));
}

void ILBuilder::buildCppFor(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsCppForStmt>(script, FUnitName, posOf(e));
    // The parts are not always one element each (a declaration of two names
    // is two elements, in the first part as in the body): everything before
    // the condition is the first part, the element after it the step, and
    // all later ones the body.
    int condition = 0;
    while (condition < e.Count() && !is(*e.GetItems(condition), QLatin1StringView("expr")))
        ++condition;
    for (int i = 0; i < condition; ++i)
        BuildStatement(*e.GetItems(i), script, statement->FirstStmt());
    if (condition < e.Count())
        statement->Expression = BuildExpression(*e.GetItems(condition), script);
    if (condition + 1 < e.Count())
        BuildStatement(*e.GetItems(condition + 1), script, statement->SecondStmt());
    for (int i = condition + 2; i < e.Count(); ++i)
        BuildStatement(*e.GetItems(i), script, statement.get());
    append(list, std::move(statement));
}

void ILBuilder::buildWhile(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsWhileStmt> statement = conditional<TfsWhileStmt>(e, script);
    if (e.Count() > 1)
        BuildStatement(*e.GetItems(1), script, statement.get());
    append(list, std::move(statement));
}

void ILBuilder::buildRepeat(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsRepeatStmt>(script, FUnitName, posOf(e));
    int condition = e.Count() - 1;
    if (condition > 0 && is(*e.GetItems(condition), QLatin1StringView("inverse"))) {
        statement->InverseCondition = true;
        --condition;
    }
    if (condition < 0)
        return;
    for (int i = 0; i < condition; ++i)
        BuildStatement(*e.GetItems(i), script, statement.get());
    setErrorPos(*e.GetItems(condition));
    statement->Condition = BuildExpression(*e.GetItems(condition), script);
    append(list, std::move(statement));
}

void ILBuilder::buildTry(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsTryStmt>(script, FUnitName, posOf(e));
    for (int i = 0; i < e.Count(); ++i) {
        const TfsXMLItem& c = *e.GetItems(i);
        if (is(c, QLatin1StringView("exceptstmt"))) {
            statement->IsExcept = true;
            BuildStatementList(c, script, statement->ExceptStmt());
        } else if (is(c, QLatin1StringView("finallystmt"))) {
            BuildStatementList(c, script, statement->ExceptStmt());
        } else {
            BuildStatement(c, script, statement.get());
        }
    }
    append(list, std::move(statement));
}

void ILBuilder::buildReturn(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    if (e.Count() == 1) {
        // return value: Result := value, then exit.
        const TfsXMLItem& value = *e.GetItems(0);
        // Kept with the builder: an error's position may point into it.
        auto target = std::make_unique<TfsXMLItem>(QStringLiteral("dsgn"));
        target->SetProp(u"pos", posOf(value));
        auto node = std::make_unique<TfsXMLItem>(QStringLiteral("node"));
        node->SetProp(u"text", QStringLiteral("Result"));
        node->SetProp(u"pos", posOf(value));
        target->AddItem(std::move(node));
        FMadeElements.push_back(std::move(target));
        buildAssignment(*FMadeElements.back(), nullptr, value, posOf(e), script, list);
    }
    append(list, std::make_unique<TfsExitStmt>(script, FUnitName, posOf(e)));
}

void ILBuilder::buildWith(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    const size_t scopes = FWithList.size();
    const TfsXMLItem* body = nullptr;
    for (int i = 0; i < e.Count(); ++i) {
        const TfsXMLItem& c = *e.GetItems(i);
        if (!is(c, QLatin1StringView("dsgn"))) {
            body = &c;
            continue;
        }
        std::unique_ptr<TfsDesignator> designator = DoDesignator(c, script, emNone);
        if (designator->Typ() != fvtClass && designator->Typ() != fvtVariant)
            raiseEngineError(EngineMessage::ClassTypeRequired);
        const QString hidden = NewWithVariableName(script);
        auto variable = std::make_unique<TfsVariable>(hidden, designator->Typ(), designator->TypeName());
        TfsVariable* raw = variable.get();
        script->Add(hidden, std::move(variable));
        auto statement = std::make_unique<TfsWithStmt>(script, FUnitName, posOf(e));
        statement->Designator = std::move(designator);
        statement->Variable = raw;
        TfsWithStmt* with = append(list, std::move(statement));
        FWithList.push_back(WithScope{hidden, with});
    }
    if (body != nullptr)
        BuildStatement(*body, script, list);
    FWithList.resize(scopes);
}

QString ILBuilder::NewWithVariableName(TfsScript* script) const {
    for (int n = 0;; ++n) {
        QString name = QStringLiteral("_WithList_%1").arg(n);
        if (script->FindLocal(name) != nullptr)
            continue;
        if (std::any_of(FWithList.begin(), FWithList.end(),
                        [&](const WithScope& s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; }))
            continue;
        return name;
    }
}

// ---- declarations -----------------------------------------------------------

void ILBuilder::buildUses(const TfsXMLItem& e, TfsScript* script, TfsStatement*) {
    const QString saved = FUnitName;
    FUnitName = attribute(e, u"unit");
    if (FProgram->OnGetILUnit) {
        QString text;
        FProgram->OnGetILUnit(FProgram, FUnitName, text);
        if (!text.isEmpty()) {
            TfsXMLDocument document;
            document.loadFromBytes(text.toUtf8());
            FMadeElements.push_back(document.takeRoot());
            ParseProgramNode(*FMadeElements.back(), script);
        }
    } else {
        for (int i = 0; i < e.Count(); ++i)
            ParseProgramNode(*e.GetItems(i), script);
    }
    FUnitName = saved;
}

void ILBuilder::buildVarDeclaration(const TfsXMLItem& e, TfsScript* script, TfsStatement* list) {
    for (int i = 0; i < e.Count(); ++i) {
        const TfsXMLItem& c = *e.GetItems(i);
        setErrorPos(c);
        if (!is(c, QLatin1StringView("ident")))
            continue;
        const QString name = textOf(c);
        CheckNotDeclared(script, name);
        std::unique_ptr<TfsCustomVariable> variable = BuildVariable(e, script, false, false, list, name);
        script->Add(name, std::move(variable));
    }
}

void ILBuilder::buildConst(const TfsXMLItem& e, TfsScript* script, TfsStatement*) {
    if (e.Count() < 2)
        return;
    const TfsXMLItem& ident = *e.GetItems(0);
    setErrorPos(ident);
    const QString name = textOf(ident);
    CheckNotDeclared(script, name);
    std::unique_ptr<TfsExpression> expression = BuildExpression(*e.GetItems(1), script);
    const Variant value = expression->GetValue();
    auto constant = std::make_unique<TfsVariable>(name, expression->Typ(), expression->TypeName());
    constant->SetValue(value);
    constant->SetIsReadOnly(true);
    constant->SetSourcePos(posOf(ident));
    constant->SetSourceUnit(FUnitName);
    script->Add(name, std::move(constant));
}

void ILBuilder::DeclareRoutine(const TfsXMLItem& e, TfsScript* script) {
    const bool isFunction = is(e, QLatin1StringView("function"));
    const TfsXMLItem* nameItem = isFunction ? childNamed(e, QLatin1StringView("name")) : nullptr;
    if (nameItem == nullptr && e.Count() > 0)
        nameItem = e.GetItems(0);
    if (nameItem == nullptr)
        return;
    TfsVarType typ = fvtInt;
    QString typeName;
    bool isFunc = false;
    if (isFunction) {
        typ = fvtVariant;
        isFunc = true;
        if (const TfsXMLItem* type = childNamed(e, QLatin1StringView("type"))) {
            setErrorPos(*type);
            typeName = textOf(*type);
            typ = ResolveTypeName(typeName);
            isFunc = typeName.compare(QLatin1StringView("void"), Qt::CaseInsensitive) != 0;
        }
    }
    setErrorPos(*nameItem);
    const QString name = textOf(*nameItem);
    CheckNotDeclared(script, name);
    auto routine = std::make_unique<TfsProcVariable>(name, typ, typeName, script, isFunc);
    routine->SetSourcePos(posOf(e));
    routine->SetSourceUnit(FUnitName);
    TfsProcVariable* raw = routine.get();
    script->Add(name, std::move(routine));
    for (int i = 0; i < e.Count(); ++i)
        if (is(*e.GetItems(i), QLatin1StringView("parameters")))
            BuildParameters(*e.GetItems(i), raw->Prog(), raw);
}

void ILBuilder::BuildRoutineBody(const TfsXMLItem& e, TfsScript* script, TfsStatement*) {
    const bool isFunction = is(e, QLatin1StringView("function"));
    const TfsXMLItem* nameItem = isFunction ? childNamed(e, QLatin1StringView("name")) : nullptr;
    if (nameItem == nullptr && e.Count() > 0)
        nameItem = e.GetItems(0);
    if (nameItem == nullptr)
        return;
    setErrorPos(*nameItem);
    TfsCustomVariable* routine = script->FindLocal(textOf(*nameItem));
    if (routine == nullptr || routine->Kind() != EntityKind::Proc) {
        // A routine the first pass did not see (declared inside a statement
        // other than a block) is declared where it stands.
        DeclareRoutine(e, script);
        routine = script->FindLocal(textOf(*nameItem));
    }
    auto* proc = static_cast<TfsProcVariable*>(routine);
    for (int i = 0; i < e.Count(); ++i)
        if (is(*e.GetItems(i), QLatin1StringView("parameters")))
            ParameterDefaults(*e.GetItems(i), proc);
    ParseProgramNode(e, proc->Prog());
    // Done with the body: the form was handed over to be consumed
    // (ParseILScript), so its elements may go.
    FErrorElement = nullptr;
    const_cast<TfsXMLItem&>(e).Clear();
}

void ILBuilder::ParameterDefaults(const TfsXMLItem& parameters, TfsCustomVariable* routine) {
    // The defaults are computed here, where the routine stands in the text:
    // they see the declarations before it (with the values they have while
    // the script compiles).
    auto* proc = static_cast<TfsProcVariable*>(routine);
    int index = 0;
    for (int i = 0; i < parameters.Count(); ++i) {
        const TfsXMLItem& group = *parameters.GetItems(i);
        if (!is(group, QLatin1StringView("var")))
            continue;
        const TfsXMLItem* init = childNamed(group, QLatin1StringView("init"));
        for (int j = 0; j < group.Count(); ++j) {
            const TfsXMLItem& c = *group.GetItems(j);
            if (!is(c, QLatin1StringView("ident")))
                continue;
            if (index >= proc->ParamCount())
                return;
            TfsParamItem* param = proc->GetParam(index++);
            if (init == nullptr)
                continue;
            setErrorPos(c);
            Variant value = EvaluateInitialValue(*init, proc->Prog(), param->Typ(), param->TypeName());
            param->SetDefValue(value);
            param->SetValue(std::move(value));
        }
    }
}

void ILBuilder::BuildParameters(const TfsXMLItem& parameters, TfsScript* local, TfsCustomVariable* routine) {
    auto* proc = static_cast<TfsProcVariable*>(routine);
    bool groupIsRef = false;
    for (int i = 0; i < parameters.Count(); ++i) {
        const TfsXMLItem& group = *parameters.GetItems(i);
        if (is(group, QLatin1StringView("varparams"))) {
            groupIsRef = true;
            continue;
        }
        if (!is(group, QLatin1StringView("var")))
            continue;
        bool marked = false;
        for (int j = 0; j < group.Count(); ++j) {
            const TfsXMLItem& c = *group.GetItems(j);
            if (is(c, QLatin1StringView("varparam"))) {
                marked = true;
                continue;
            }
            if (!is(c, QLatin1StringView("ident")))
                continue;
            setErrorPos(c);
            const QString name = textOf(c);
            CheckNotDeclared(local, name);
            std::unique_ptr<TfsCustomVariable> built =
                BuildVariable(group, local, marked || groupIsRef, true, nullptr, name);
            std::unique_ptr<TfsParamItem> param(static_cast<TfsParamItem*>(built.release()));
            proc->AddParam(std::move(param));
            marked = false;
        }
        groupIsRef = false;
    }
}

std::unique_ptr<TfsCustomVariable> ILBuilder::BuildVariable(const TfsXMLItem& e, TfsScript* script,
                                                            bool isRef, bool isParam, TfsStatement* list,
                                                            const QString& name) {
    const QString sourcePos = errorPos();
    QString typeName = QStringLiteral("Variant");
    bool listForm = false;
    for (int i = 0; i < e.Count(); ++i) {
        if (is(*e.GetItems(i), QLatin1StringView("type"))) {
            setErrorPos(*e.GetItems(i));
            typeName = textOf(*e.GetItems(i));
            listForm = i != 0;
            break;
        }
    }
    TfsVarType typ = ResolveTypeName(typeName);
    Variant value;
    switch (typ) {
    case fvtBool:
        value = Variant(false);
        break;
    case fvtChar:
    case fvtString:
        value = Variant(QString());
        break;
    case fvtArray:
    case fvtVariant:
    case fvtEnum:
    case fvtConstructor:
        value = Variant::null();
        break;
    default:
        value = Variant(0);
        break;
    }

    int from = -1;
    for (int i = 0; i < e.Count() && from < 0; ++i)
        if (is(*e.GetItems(i), QLatin1StringView("ident")) &&
            textOf(*e.GetItems(i)).compare(name, Qt::CaseInsensitive) == 0)
            from = i + 1;
    TfsCustomVariable* arrayHelper = nullptr;
    const TfsXMLItem* init = nullptr;
    for (int i = std::max(from, 0); i < e.Count(); ++i) {
        const TfsXMLItem& c = *e.GetItems(i);
        if (!listForm && is(c, QLatin1StringView("ident")))
            break;
        if (is(c, QLatin1StringView("array"))) {
            arrayHelper = BuildArrayBounds(c, script, typ, typeName, value);
            typ = fvtArray;
        } else if (is(c, QLatin1StringView("init"))) {
            // A parameter's default is computed when its routine's
            // declaration is built (ParameterDefaults).
            init = &c;
        }
    }

    std::unique_ptr<TfsCustomVariable> entity;
    if (isParam)
        entity = std::make_unique<TfsParamItem>(name, typ, typeName, init != nullptr, isRef);
    else if (typ == fvtChar || typ == fvtString)
        entity = std::make_unique<TfsStringVariable>(name, typ, typeName);
    else
        entity = std::make_unique<TfsVariable>(name, typ, typeName);
    entity->SetValue(value);
    entity->SetRefItem(arrayHelper);
    entity->SetSourcePos(sourcePos);
    entity->SetSourceUnit(FUnitName);
    entity->SetOnGetVarValue(script->OnGetVarValue);

    if (init != nullptr && list != nullptr && init->Count() > 0) {
        // The initial value is assigned where the declaration stands, each
        // time execution reaches it.
        auto designator = std::make_unique<TfsDesignator>(script);
        designator->AddStep(entity.get(), sourcePos);
        std::unique_ptr<TfsDesignator> target = FinalizeDesignator(std::move(designator));
        std::unique_ptr<TfsExpression> expression = BuildExpression(*init->GetItems(0), script);
        RequireCompatible(entity.get(), expression.get());
        auto statement = std::make_unique<TfsAssignmentStmt>(script, FUnitName, posOf(e));
        statement->SetParts(std::move(target), std::move(expression));
        statement->Optimize();
        append(list, std::move(statement));
    }
    return entity;
}

TfsCustomVariable* ILBuilder::BuildArrayBounds(const TfsXMLItem& array, TfsScript* script, TfsVarType typ,
                                               const QString& typeName, Variant& value) {
    std::vector<std::pair<int, int>> bounds;
    for (int i = 0; i < array.Count(); ++i) {
        const TfsXMLItem& dim = *array.GetItems(i);
        if (!is(dim, QLatin1StringView("dim")))
            continue;
        std::vector<int> values;
        for (int j = 0; j < dim.Count() && values.size() < 2; ++j) {
            if (!is(*dim.GetItems(j), QLatin1StringView("expr")))
                continue;
            std::unique_ptr<TfsExpression> bound = BuildExpression(*dim.GetItems(j), script);
            values.push_back(bound->GetValue().toInt32());
        }
        if (values.size() == 2)
            bounds.emplace_back(values[0], values[1]);
        else if (values.size() == 1)
            bounds.emplace_back(0, values[0] - 1);
    }
    if (bounds.empty())
        bounds.emplace_back(0, 0);
    value = Variant::createArray(bounds, varVariant);
    auto helper = std::make_unique<TfsArrayHelper>(QString(), int(bounds.size()), typ, typeName);
    TfsArrayHelper* raw = helper.get();
    script->Add(QString(), std::move(helper));
    return raw;
}

Variant ILBuilder::EvaluateInitialValue(const TfsXMLItem& init, TfsScript* script, TfsVarType typ,
                                        const QString& typeName) {
    if (init.Count() < 1)
        return Variant::null();
    std::unique_ptr<TfsExpression> expression = BuildExpression(*init.GetItems(0), script);
    Variant value = expression->GetValue();
    TfsVariable probe(QString(), typ, typeName);
    RequireCompatible(&probe, expression.get());
    return value;
}

TfsVarType ILBuilder::ResolveTypeName(const QString& typeName) {
    QString resolved = typeName;
    auto alias = [&](const TfsXMLItem* types) {
        if (types == nullptr)
            return false;
        for (int i = 0; i < types->Count(); ++i) {
            const TfsXMLItem& a = *types->GetItems(i);
            if (a.Name().compare(typeName, Qt::CaseInsensitive) == 0) {
                resolved = attribute(a, u"type");
                return true;
            }
        }
        return false;
    };
    if (!alias(FProgRootTypes)) {
        const TfsXMLItem* fallback = FGrammarTypes;
        if (fallback == nullptr && FILRoot != nullptr)
            fallback = typesOf(*FILRoot);
        alias(fallback);
    }
    const TfsVarType typ = VarTypeOfTypeName(resolved, FProgram);
    if (typ == fvtClass)
        RequireClass(resolved);
    return typ;
}

TfsCustomVariable* ILBuilder::ResolveName(TfsScript* script, const QString& name) {
    if (TfsCustomVariable* found = script->Find(name))
        return found;
    if (FSources->NeedDeclareVars)
        raiseEngineError(EngineMessage::UndeclaredIdentifier, name);
    auto variable = std::make_unique<TfsVariable>(name, fvtVariant, QString());
    TfsVariable* raw = variable.get();
    FProgram->Add(name, std::move(variable));
    return raw;
}

void ILBuilder::CheckNotDeclared(TfsScript* script, const QString& name) {
    if (script->FindLocal(name) != nullptr)
        raiseEngineError(EngineMessage::IdentifierRedeclared, name);
}

TfsClassVariable* ILBuilder::RequireClass(const QString& className) {
    TfsClassVariable* cls = FProgram->FindClass(className);
    if (cls == nullptr)
        raiseEngineError(EngineMessage::UnknownType, className);
    return cls;
}

void ILBuilder::RequireCompatible(const TfsCustomVariable* target, const TfsCustomVariable* source) {
    if (!VariablesCompatible(target, source, FProgram))
        raiseIncompatibleTypes(target->GetFullTypeName(), source->GetFullTypeName());
}

// ---- designators ------------------------------------------------------------

// A designator that binds late keeps the general evaluation (none of the
// fast kinds: its steps so far are not what it stands for); its type is
// that of its last step until it binds.
static void finalizeLate(TfsDesignator& designator) {
    TfsCustomVariable* last = designator.GetItem(designator.Count() - 1)->Ref();
    designator.SetTyp(last->Typ());
    designator.SetTypeName(last->TypeName());
    designator.SetIsReadOnly(last->IsReadOnly());
}

bool ILBuilder::valueKnownAtCompileTime(const TfsCustomVariable* entity) {
    return entity->IsVariable() || entity->Kind() == EntityKind::Param ||
           dynamic_cast<const PrefixValue*>(entity);
}

std::unique_ptr<TfsDesignator> ILBuilder::lateBound(std::unique_ptr<TfsDesignator> designator,
                                                    const TfsXMLItem& element) {
    auto copy = std::make_unique<TfsXMLItem>();
    copy->Assign(element);
    designator->SetLateBindingSource(
        std::make_unique<ILDesignatorSource>(std::move(copy), FSources, FUnitName));
    finalizeLate(*designator);
    return designator;
}

bool ILBuilder::LookupInWithScopes(const QString& name, TfsDesignator& designator, TfsDesignatorItem& first,
                                   const TfsXMLItem& dsgn, TfsScript* script) {
    for (auto scope = FWithList.rbegin(); scope != FWithList.rend(); ++scope) {
        TfsCustomVariable* hidden = script->FindLocal(scope->name);
        if (hidden == nullptr)
            continue;
        if (hidden->Typ() == fvtVariant) {
            if (script->Find(name) != nullptr)
                return false;
            // Nothing is known of the object yet: the designator binds at its
            // first use, through the hidden variable.
            first.SetRef(hidden);
            auto copy = std::make_unique<TfsXMLItem>();
            copy->Assign(dsgn);
            auto node = std::make_unique<TfsXMLItem>(QStringLiteral("node"));
            node->SetProp(u"text", scope->name);
            node->SetProp(u"pos", first.SourcePos());
            copy->InsertItem(0, std::move(node));
            designator.SetLateBindingSource(
                std::make_unique<ILDesignatorSource>(std::move(copy), FSources, FUnitName));
            finalizeLate(designator);
            return true;
        }
        TfsCustomHelper* member = RequireClass(hidden->TypeName())->Find(name);
        if (member == nullptr)
            continue;
        auto step = std::make_unique<TfsDesignatorItem>();
        step->SetRef(hidden);
        step->SetSourcePos(first.SourcePos());
        designator.Insert(0, std::move(step));
        first.SetRef(member);
        return true;
    }
    return false;
}

std::unique_ptr<TfsDesignator> ILBuilder::DoDesignator(const TfsXMLItem& dsgn, TfsScript* script,
                                                       TfsEmitOp emitOp) {
    auto designator = std::make_unique<TfsDesignator>(script);
    for (int i = 0; i < dsgn.Count(); ++i) {
        const TfsXMLItem& c = *dsgn.GetItems(i);
        setErrorPos(c);
        const QString kind = lowerName(c);
        if (kind == QLatin1StringView("addr")) {
            if (dsgn.Count() != 2 || !is(*dsgn.GetItems(1), QLatin1StringView("node")))
                raiseEngineError(EngineMessage::VariableRequired);
            const TfsXMLItem& node = *dsgn.GetItems(1);
            // @Name yields the name as a text (how a procedure is given to an event).
            auto text = std::make_unique<TfsStringVariable>(QString(), fvtString, QString());
            text->SetValue(Variant(textOf(node)));
            TfsStringVariable* raw = text.get();
            script->Add(QString(), std::move(text));
            designator->AddStep(raw, posOf(node));
            break;
        }
        if (kind == QLatin1StringView("expr")) {
            if (designator->Count() > 0) {
                TfsDesignatorItem* step = designator->GetItem(designator->Count() - 1);
                std::unique_ptr<TfsExpression> argument = BuildExpression(c, script);
                // A macro receives the argument's source text instead of its value.
                if (step->Ref() != nullptr && step->Ref()->IsMacro())
                    argument->SetSource(SourceBetween(posOf(c), attribute(c, u"pos1")));
                step->AddArgument(std::move(argument));
            }
            continue;
        }
        if (kind != QLatin1StringView("node"))
            continue;

        const QString text = textOf(c);
        if (designator->Count() == 0) {
            TfsDesignatorItem* step = designator->AddStep(nullptr, posOf(c));
            if (LookupInWithScopes(text, *designator, *step, dsgn, script)) {
                if (designator->LateBindingPending())
                    return designator;
                continue;
            }
            TfsCustomVariable* ref = ResolveName(script, text);
            step->SetRef(ref);
            if (emitOp == emCreate) {
                if (ref->Kind() != EntityKind::Class)
                    raiseEngineError(EngineMessage::ClassTypeRequired);
                designator->AddStep(static_cast<TfsClassVariable*>(ref)->Find(QStringLiteral("Create")),
                                    posOf(c));
                if (designator->GetItem(1)->Ref() == nullptr)
                    raiseEngineError(EngineMessage::UndeclaredIdentifier, QStringLiteral("Create"));
            }
            continue;
        }

        TfsDesignatorItem* previous = designator->GetItem(designator->Count() - 1);
        TfsCustomVariable* P = previous->Ref();
        const bool bracket = text == QLatin1StringView("[");

        // An indexed property takes the index list that follows it.
        if (P->Kind() == EntityKind::Helper &&
            static_cast<TfsCustomHelper*>(P)->HelperType() == HelperKind::Method &&
            static_cast<TfsMethodHelper*>(P)->IndexMethod() && !previous->Flag()) {
            previous->SetFlag(true);
            setErrorPos(previous->SourcePos());
            if (!bracket)
                raiseEngineError(EngineMessage::IndexRequired);
            continue;
        }

        TfsVarType T = P->Typ();
        // The previous step's value, read only where reading runs nothing.
        Variant value = Variant::null();
        bool valueRead = false;
        auto readValue = [&] {
            if (valueRead || !valueKnownAtCompileTime(P))
                return;
            valueRead = true;
            if (auto* prefix = dynamic_cast<PrefixValue*>(P))
                value = prefix->Peek();
            else
                value = P->GetValue();
        };

        if (T == fvtVariant) {
            if (FRunTime && !valueKnownAtCompileTime(P)) {
                // The steps so far are computed once, now, and their value
                // stands first in the designator.
                std::unique_ptr<TfsDesignator> prefix = std::move(designator);
                checkArguments(*prefix);
                auto holder = std::make_unique<PrefixValue>(FinalizeDesignator(std::move(prefix)));
                PrefixValue* raw = holder.get();
                script->Add(QString(), std::move(holder));
                raw->Compute();
                designator = std::make_unique<TfsDesignator>(script);
                previous = designator->AddStep(raw, previous->SourcePos());
                P = raw;
            }
            if (!valueKnownAtCompileTime(P)) {
                // A routine or property is never run to type a designator.
                return lateBound(std::move(designator), dsgn);
            }
            readValue();
            if (value.isString()) {
                T = fvtString;
            } else if (value.isArray()) {
                if (!bracket)
                    raiseEngineError(EngineMessage::IndexRequired);
                designator->AddStep(script->Find(QStringLiteral("__ArrayHelper")), posOf(c));
                continue;
            } else if (value.isHandle() && value.toObject() != nullptr) {
                T = fvtClass;
                P->SetTypeName(value.toObject()->hostClass() != nullptr
                                   ? value.toObject()->hostClass()->name()
                                   : QStringLiteral("TObject"));
            } else if (FRunTime) {
                // Still no object: nothing to bind to.
                if (value.isEmptyOrNull())
                    raiseError(ErrorKind::VariantCast, Variant::typeName(value.varType()),
                               Variant::typeName(varInteger));
                raiseEngineError(EngineMessage::ArrayTypeRequired);
            } else {
                return lateBound(std::move(designator), dsgn);
            }
        }

        if (T == fvtString) {
            if (!bracket)
                raiseEngineError(EngineMessage::StringsHaveNoMembers);
            designator->AddStep(script->Find(QStringLiteral("__StringHelper")), posOf(c));
        } else if (T == fvtClass) {
            TfsClassVariable* cls = RequireClass(P->TypeName());
            if (bracket) {
                if (cls->DefProperty() == nullptr)
                    raiseEngineError(EngineMessage::NoDefaultProperty, cls->Name());
                designator->AddStep(cls->DefProperty(), posOf(c))->SetFlag(true);
                continue;
            }
            if (TfsCustomHelper* member = cls->Find(text)) {
                designator->AddStep(member, posOf(c));
                continue;
            }
            readValue();
            const bool noObject = value.isEmptyOrNull() || (value.isInteger() && value.toInt64() == 0);
            if (noObject && !FRunTime && !script->IsRunning() && script->UseClassLateBinding()) {
                while (designator->Count() > 1)
                    (void)designator->Remove(designator->GetItem(designator->Count() - 1));
                std::unique_ptr<TfsDesignator> late = lateBound(std::move(designator), dsgn);
                late->SetTyp(fvtVariant);
                return late;
            }
            // Null cannot stand for an object: its conversion raises.
            if (valueRead && value.isNull())
                (void)value.toInt32();
            ScriptObject* object = value.isEmptyOrNull() ? nullptr : value.toObject();
            ScriptObject* component = object != nullptr ? object->findComponent(text) : nullptr;
            if (component == nullptr)
                raiseEngineError(EngineMessage::UndeclaredIdentifier, text);
            const HostClass* componentClass = component->hostClass();
            auto entity = std::make_unique<TfsVariable>(
                QString(), fvtClass,
                componentClass != nullptr ? componentClass->name() : QStringLiteral("TObject"));
            entity->SetValue(Variant::fromObject(component));
            entity->SetIsReadOnly(true);
            TfsVariable* raw = entity.get();
            script->Add(QString(), std::move(entity));
            designator->AddStep(raw, posOf(c));
        } else if (T == fvtArray && P->RefItem() != nullptr) {
            // The element helper of the array variable or parameter.
            designator->AddStep(P->RefItem(), posOf(c));
        } else {
            raiseEngineError(EngineMessage::ArrayTypeRequired);
        }
    }

    if (emitOp == emFree) {
        const TfsVarType last =
            designator->Count() > 0 ? designator->GetItem(designator->Count() - 1)->Ref()->Typ() : fvtInt;
        if (last != fvtClass && last != fvtVariant)
            raiseEngineError(EngineMessage::ClassTypeRequired);
        TfsClassVariable* object = RequireClass(QStringLiteral("TObject"));
        TfsCustomHelper* free = object->Find(QStringLiteral("Free"));
        if (free == nullptr)
            raiseEngineError(EngineMessage::UndeclaredIdentifier, QStringLiteral("Free"));
        designator->AddStep(free, errorPos());
    }

    std::unique_ptr<TfsDesignator> finished = FinalizeDesignator(std::move(designator));
    checkArguments(*finished);
    return finished;
}

void ILBuilder::checkArguments(TfsDesignator& designator) {
    for (int s = 0; s < designator.Count(); ++s) {
        TfsDesignatorItem* step = designator.GetItem(s);
        TfsCustomVariable* E = step->Ref();
        setErrorPos(step->SourcePos());
        const int given = step->Count();
        if (given < E->GetNumberOfRequiredParams())
            raiseEngineError(EngineMessage::NotEnoughParameters);
        if (given > E->ParamCount())
            raiseEngineError(EngineMessage::TooManyParameters);
        for (int j = given; j < E->ParamCount(); ++j) {
            auto fill = std::make_unique<DefaultArgument>(E->GetParam(j));
            fill->SetSourcePos(step->SourcePos());
            step->AddArgument(std::move(fill));
        }
        for (int j = 0; j < E->ParamCount(); ++j) {
            TfsCustomExpression* argument = step->Argument(j);
            setErrorPos(argument->SourcePos());
            RequireCompatible(E->GetParam(j), argument);
        }
    }
}

// ---- expressions ------------------------------------------------------------

std::unique_ptr<TfsExpression> ILBuilder::BuildExpression(const TfsXMLItem& expr, TfsScript* script) {
    auto expression = std::make_unique<TfsExpression>(FProgram);
    AddExpressionItems(expr, *expression, script);
    const QString failed = expression->Finalize();
    if (!failed.isEmpty()) {
        setErrorPos(failed);
        raiseEngineError(EngineMessage::IncompatibleTypes);
    }
    expression->SetSourcePos(posOf(expr));
    return expression;
}

void ILBuilder::AddExpressionItems(const TfsXMLItem& element, TfsExpression& expression, TfsScript* script) {
    const int n = element.Count();
    for (int i = 0; i < n; ++i) {
        const TfsXMLItem& c = *element.GetItems(i);
        setErrorPos(c);
        expression.SetSourcePos(posOf(c));
        const QString kind = lowerName(c);
        if (kind == QLatin1StringView("op")) {
            const QString op = textOf(c).toLower();
            // An operator left dangling at the end closes nothing.
            if (i == n - 1 && op != QLatin1StringView(")"))
                continue;
            expression.AddOperator(op);
        } else if (kind == QLatin1StringView("number") || kind == QLatin1StringView("string")) {
            expression.AddConst(LiteralToVariant(textOf(c)));
        } else if (kind == QLatin1StringView("dsgn")) {
            expression.AddDesignator(DoDesignator(c, script, emNone));
        } else if (kind == QLatin1StringView("set")) {
            expression.AddSet(BuildSet(c, script));
        } else if (kind == QLatin1StringView("new")) {
            if (c.Count() > 0)
                expression.AddDesignator(DoDesignator(*c.GetItems(0), script, emCreate));
        } else if (kind == QLatin1StringView("expr")) {
            AddExpressionItems(c, expression, script);
        }
    }
}

std::unique_ptr<TfsSetExpression> ILBuilder::BuildSet(const TfsXMLItem& set, TfsScript* script) {
    auto result = std::make_unique<TfsSetExpression>();
    for (int i = 0; i < set.Count(); ++i) {
        const TfsXMLItem& c = *set.GetItems(i);
        if (is(c, QLatin1StringView("expr")))
            result->AddExpression(BuildExpression(c, script));
        else if (is(c, QLatin1StringView("range")))
            result->AddRangeMarker();
    }
    return result;
}

QString ILBuilder::SourceBetween(const QString& from, const QString& to) {
    return FSources->between(FUnitName, from, to);
}

} // namespace mb
