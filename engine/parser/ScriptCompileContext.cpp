/*
 * Turns a TfsScript into the CompileContext the parser front end works on, and copies the error
 * message, position and unit back afterwards. Unit requests are forwarded to the script's own
 * OnGetUnit handler.
 */
#include "engine/parser/ScriptCompileContext.h"

#include "engine/script/TfsScript.h"

namespace mb {

CompileContext compileContextOf(TfsScript& script) {
    CompileContext context;
    context.ExtendedCharset = script.ExtendedCharset();
    context.IncludePath = script.IncludePath();
    if (script.OnGetUnit) {
        // The lambda holds the script by reference, so the context must not outlive the script.
        context.OnGetUnit = [&script](const QString& unitName, QString& unitText) {
            script.OnGetUnit(&script, unitName, unitText);
        };
    }
    context.ErrorMsg = script.ErrorMsg();
    context.ErrorPos = script.ErrorPos();
    context.ErrorUnit = script.ErrorUnit();
    return context;
}

void storeCompileErrors(const CompileContext& context, TfsScript& script) {
    script.SetErrorMsg(context.ErrorMsg);
    script.SetErrorPos(context.ErrorPos);
    script.SetErrorUnit(context.ErrorUnit);
}

} // namespace mb
