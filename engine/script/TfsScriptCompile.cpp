// The compile entry points of the script object: Compile, Run, Evaluate and
// the intermediate form in and out.

#include "engine/script/TfsScript.h"

#include "engine/items/TfsProcVariable.h"
#include "engine/modules/ScriptModules.h"
#include "engine/parser/ILBuilder.h"
#include "engine/parser/TfsILParser.h"
#include "engine/xml/TfsXMLDocument.h"

#include <QIODevice>

namespace mb {

namespace {

// The front end's view of the script: its settings, with its unit event.
CompileContext contextOf(TfsScript& script) {
    CompileContext context;
    context.ExtendedCharset = script.ExtendedCharset();
    context.IncludePath = script.IncludePath();
    // The unit event is forwarded only when the script has one. The lambda holds a reference to
    // the script, so the context is usable only while the script lives.
    if (script.OnGetUnit)
        context.OnGetUnit = [&script](const QString& unitName, QString& unitText) {
            script.OnGetUnit(&script, unitName, unitText);
        };
    return context;
}

// The lines as one text, each ended by CR LF.
QString joinedLines(const QStringList& lines) {
    // The size is counted first so the text is allocated once: each line plus 2 for CR LF. For
    // example, "ab" and "c" give 4 + 3 = 7.
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// Walks Lines into the intermediate form; the front end's errors become the
// script's. False when the walk failed.
bool walkLines(TfsScript& script, CompileContext& context, TfsILParser& parser) {
    initScriptEngine();
    parser.SelectLanguage(script.SyntaxType());
    const bool walked = parser.MakeILScript(joinedLines(script.Lines()));
    // The front end's error fields replace the script's even after a successful walk, when they
    // are empty.
    script.SetErrorMsg(context.ErrorMsg);
    script.SetErrorPos(context.ErrorPos);
    script.SetErrorUnit(context.ErrorUnit);
    return walked;
}

bool compileResult(TfsScript& script) {
    // Success is judged only by ErrorMsg, not by any parser return value. A successful result also
    // clears ErrorPos.
    if (!script.ErrorMsg().isEmpty())
        return false;
    script.SetErrorPos(QString());
    return true;
}

} // namespace

bool TfsScript::Compile() {
    // Cleared first so that an error from an earlier compile does not make this one fail.
    FErrorMsg.clear();
    CompileContext context = contextOf(*this);
    TfsILParser parser(context);
    // Items and statements are built into this script only after the walk succeeded.
    if (walkLines(*this, context, parser))
        parser.ParseILScript(*this);
    return compileResult(*this);
}

bool TfsScript::Run() {
    // An exception from Execute passes through Run. The result reports only the compile.
    const bool compiled = Compile();
    if (compiled)
        Execute();
    return compiled;
}

bool TfsScript::GetILCode(QIODevice& Stream) {
    FErrorMsg.clear();
    CompileContext context = contextOf(*this);
    TfsILParser parser(context);
    // The same walk as Compile, but the intermediate form is saved to the stream and nothing is
    // built into the script.
    if (walkLines(*this, context, parser))
        parser.ILScript().SaveToStream(Stream);
    return compileResult(*this);
}

bool TfsScript::SetILCode(QIODevice& Stream) {
    FErrorMsg.clear();
    TfsXMLDocument document;
    document.LoadFromStream(Stream);
    ILTree tree;
    const ILRef root = tree.ref(tree.addXml(*document.Root()));
    ILBuilder builder(this, nullptr);
    // The stream is not walked, so ErrorMsg can only come from the builder.
    builder.ParseILScript(tree, root);
    return compileResult(*this);
}

Variant TfsScript::Evaluate(const QString& Expression) {
    FEvaluteRiseError = false;
    Variant result = Variant::null();
    // Names resolve in the running procedure's script when there is one, otherwise in this script.
    TfsScript* context = FProgRunning != nullptr ? FProgRunning : this;

    TfsScript scratch;
    if (!context->RTTIAdded())
        scratch.AddRTTI();
    // The scratch script sees its parent's names after its own and is destroyed when Evaluate
    // returns.
    scratch.SetParent(context);
    scratch.OnGetVarValue = context->OnGetVarValue;

    // No run-line notifications while the expression compiles and runs.
    struct RestoreRunLine {
        TfsScript* script;
        TfsRunLineEvent saved;
        ~RestoreRunLine() { script->SetOnRunLine(std::move(saved)); }
    } restore{this, OnRunLine()};
    SetOnRunLine(nullptr);

    scratch.SetSyntaxType(FSyntaxType);
    QStringList lines;
    // For PascalScript, "1+2" becomes "function fsEvaluateFUNC: Variant; begin Result := 1+2 end;
    // begin end." A syntax matching none of these leaves the scratch script with no lines.
    const QString syntax = FSyntaxType.toLower();
    if (syntax == QLatin1String("pascalscript"))
        lines << QStringLiteral("function fsEvaluateFUNC: Variant; begin Result := ") + Expression +
                     QStringLiteral(" end; begin end.");
    else if (syntax == QLatin1String("c++script"))
        lines << QStringLiteral("Variant fsEvaluateFUNC() { return ") + Expression + QStringLiteral("; } {}");
    else if (syntax == QLatin1String("basicscript"))
        lines << QStringLiteral("function fsEvaluateFUNC") << QStringLiteral("return ") + Expression
              << QStringLiteral("end function");
    else if (syntax == QLatin1String("jscript"))
        lines << QStringLiteral("function fsEvaluateFUNC() { return (") + Expression + QStringLiteral("); }");
    scratch.SetLines(lines);

    if (scratch.Compile()) {
        // The name is looked up only in the scratch table, and reading its value calls the
        // function. When it is absent, the result stays Null.
        TfsCustomVariable* function = scratch.FindLocal(QStringLiteral("fsEvaluateFUNC"));
        if (function != nullptr)
            result = function->GetValue();
    } else {
        result = Variant(scratch.ErrorMsg());
        FEvaluteRiseError = true;
    }
    return result;
}

} // namespace mb
