#include "engine/builtins/BuiltinFunctions.h"

#include <QHash>

#include <array>

namespace mb {

const std::vector<BuiltinCategoryInfo>& builtinCategories() {
    static const std::vector<BuiltinCategoryInfo> categories = {
        {BuiltinCategory::Conv, QStringLiteral("ctConv"), convFunctions()},
        {BuiltinCategory::Format, QStringLiteral("ctFormat"), formatFunctions()},
        {BuiltinCategory::Date, QStringLiteral("ctDate"), dateFunctions()},
        {BuiltinCategory::Str, QStringLiteral("ctString"), stringFunctions()},
        {BuiltinCategory::Math, QStringLiteral("ctMath"), mathFunctions()},
        {BuiltinCategory::Other, QStringLiteral("ctOther"), otherFunctions()},
    };
    return categories;
}

namespace {

using BranchTable = QHash<QString, BuiltinImpl>;

std::array<BranchTable, 6> buildBranches() {
    std::array<BranchTable, 6> branches;
    for (const BuiltinCategoryInfo& category : builtinCategories())
        for (const BuiltinFunction& f : category.functions) {
            BuiltinCategory owner = f.answeredByOther ? BuiltinCategory::Other : category.id;
            branches[static_cast<std::size_t>(owner)].insert(QString::fromLatin1(f.name), f.call);
        }
    return branches;
}

} // namespace

Variant dispatchBuiltin(BuiltinCategory category, const QString& upperName, BuiltinArgs& args) {
    static const std::array<BranchTable, 6> branches = buildBranches();
    const BranchTable& table = branches[static_cast<std::size_t>(category)];
    auto it = table.constFind(upperName);
    if (it == table.constEnd())
        return Variant(0);
    return it.value()(args);
}

} // namespace mb
