#include "engine/builtins/BuiltinRegistration.h"

#include "engine/builtins/BuiltinFunctions.h"
#include "engine/builtins/MethodHelperArgs.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace {

// The function's body itself: the category's dispatcher would find the same
// body by the name the helper always passes, so the call skips the lookup.
TfsCallMethodNewEvent dispatcherOf(BuiltinImpl body) {
    return [body](ScriptObject*, const HostClass*, const QString&, TfsMethodHelper& caller) {
        MethodHelperArgs args(caller);
        return body(args);
    };
}

} // namespace

void registerBuiltinFunctions(TfsScript* script) {
    for (const BuiltinCategoryInfo& category : builtinCategories())
        for (const BuiltinFunction& f : category.functions) {
            script->AddMethod(QString::fromLatin1(f.declaration), dispatcherOf(f.call), category.name);
            if (TfsMethodHelper* helper = script->LastMethod())
                helper->SetDirectBody(f.call);
        }
}

} // namespace mb
