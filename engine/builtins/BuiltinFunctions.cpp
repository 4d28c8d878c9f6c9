/*
 * Lists the six categories with their names and function rows, and answers a dispatcher call by
 * looking the upper-case name up in a hash table per category, built once from those same rows. A
 * row's answeredByOther flag moves it into the Other table instead of its own.
 */
#include "engine/builtins/BuiltinFunctions.h"

#include "engine/modules/TfsSysFunctions.h"

#include <QHash>

#include <array>

namespace mb {

const std::vector<BuiltinCategoryInfo>& builtinCategories() {
    static const std::vector<BuiltinCategoryInfo> categories = {
        {BuiltinCategory::Conv, TfsSysFunctions::FCatConv, convFunctions()},
        {BuiltinCategory::Format, TfsSysFunctions::FCatFormat, formatFunctions()},
        {BuiltinCategory::Date, TfsSysFunctions::FCatDate, dateFunctions()},
        {BuiltinCategory::Str, TfsSysFunctions::FCatStr, stringFunctions()},
        {BuiltinCategory::Math, TfsSysFunctions::FCatMath, mathFunctions()},
        {BuiltinCategory::Other, TfsSysFunctions::FCatOther, otherFunctions()},
    };
    return categories;
}

namespace {

using BranchTable = QHash<QString, BuiltinImpl>;

std::array<BranchTable, 6> buildBranches() {
    std::array<BranchTable, 6> branches;
    for (const BuiltinCategoryInfo& category : builtinCategories())
        for (const BuiltinFunction& f : category.functions) {
            // VarToStr, listed under Conv, lands in the Other table, so dispatching it with the
            // Conv category finds no branch and gives 0.
            BuiltinCategory owner = f.answeredByOther ? BuiltinCategory::Other : category.id;
            // QHash::insert replaces, so a name repeated within one table keeps the body of the
            // later row.
            branches[static_cast<std::size_t>(owner)].insert(QString::fromLatin1(f.name), f.call);
        }
    return branches;
}

} // namespace

Variant dispatchBuiltin(BuiltinCategory category, const QString& upperName, BuiltinArgs& args) {
    // A function-local static, built on the first call; after that every dispatch is a single hash
    // lookup.
    static const std::array<BranchTable, 6> branches = buildBranches();
    // The enum's six values, 0 to 5, index the six tables directly.
    const BranchTable& table = branches[static_cast<std::size_t>(category)];
    auto it = table.constFind(upperName);
    if (it == table.constEnd())
        return Variant(0);
    return it.value()(args);
}

} // namespace mb
