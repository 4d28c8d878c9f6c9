#include "engine/builtins/BuiltinRegistration.h"

#include "engine/builtins/BuiltinFunctions.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace {

// The calling method helper seen as built-in arguments.
class HelperArgs final : public BuiltinArgs {
public:
    explicit HelperArgs(TfsMethodHelper& caller) : caller_(caller) {}
    Variant get(int index) const override { return caller_.GetVParam(index); }
    void set(int index, const Variant& value) override { caller_.SetVParam(index, value); }

private:
    TfsMethodHelper& caller_;
};

TfsCallMethodNewEvent dispatcherOf(BuiltinCategory category) {
    return [category](ScriptObject*, const HostClass*, const QString& name, TfsMethodHelper& caller) {
        HelperArgs args(caller);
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
