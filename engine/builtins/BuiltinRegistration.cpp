#include "engine/builtins/BuiltinRegistration.h"

#include "engine/builtins/BuiltinFunctions.h"
#include "engine/builtins/MethodHelperArgs.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace {

TfsCallMethodNewEvent dispatcherOf(BuiltinCategory category) {
    return [category](ScriptObject*, const HostClass*, const QString& name, TfsMethodHelper& caller) {
        MethodHelperArgs args(caller);
        return dispatchBuiltin(category, name, args);
    };
}

} // namespace

void registerBuiltinFunctions(TfsScript* script) {
    for (const BuiltinCategoryInfo& category : builtinCategories())
        for (const BuiltinFunction& f : category.functions)
            script->AddMethod(QString::fromLatin1(f.declaration),
                              dispatcherOf(f.answeredByOther ? BuiltinCategory::Other : category.id),
                              category.name);
}

} // namespace mb
