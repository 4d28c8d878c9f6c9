// The table of built-in functions and its dispatchers.
#include "BuiltinCall.h"

#include <QRegularExpression>

#include <set>

using mb::Variant;
using namespace mbtest;

namespace {

// The six categories must come in this order with these sizes, and 14+4+10+14+13+12 makes the 67
// checked below.
TEST(BuiltinTable, CategoriesInOrderWithTheirFunctions) {
    struct Expected {
        const char* name;
        std::size_t count;
    } expected[] = {{"ctConv", 14},   {"ctFormat", 4}, {"ctDate", 10},
                    {"ctString", 14}, {"ctMath", 13},  {"ctOther", 12}};
    const auto& categories = mb::builtinCategories();
    // This is asserted first because the loop indexes the six-entry expected array by the table's
    // size.
    ASSERT_EQ(categories.size(), 6u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(categories[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(categories[i].functions.size(), expected[i].count) << expected[i].name;
        total += categories[i].functions.size();
    }
    EXPECT_EQ(total, 67u);
}

TEST(BuiltinTable, NamesMatchTheirDeclarations) {
    // The name after function or procedure, upper-cased, must equal the table name, so names are
    // stored in upper case and a declaration cannot drift from its entry.
    static const QRegularExpression head(QStringLiteral("^(function|procedure) ([A-Za-z0-9_]+)\\b"));
    std::set<QString> names;
    for (const mb::BuiltinCategoryInfo& category : mb::builtinCategories())
        for (const mb::BuiltinFunction& f : category.functions) {
            const QString decl = QString::fromLatin1(f.declaration);
            QRegularExpressionMatch m = head.match(decl);
            ASSERT_TRUE(m.hasMatch()) << f.declaration;
            EXPECT_EQ(m.captured(2).toUpper(), QString::fromLatin1(f.name)) << f.declaration;
            // insert gives false for a second entry with the same name.
            EXPECT_TRUE(names.insert(QString::fromLatin1(f.name)).second) << "twice: " << f.name;
            ASSERT_NE(f.call, nullptr) << f.name;
        }
}

// The test sets the English settings itself because it is not a LocaleTest; only EXPECTs follow,
// so the reset at the end is reached even when a check fails.
TEST(BuiltinTable, EachDispatcherAnswersOnlyItsOwnNames) {
    mb::setFormatSettings(mb::FormatSettings::english());
    // VarToStr is listed with the conversions but answered by the "other" dispatcher.
    ArgList args({Variant(12)});
    EXPECT_EQ(mb::dispatchBuiltin(mb::BuiltinCategory::Other, "VARTOSTR", args).toString(), "12");
    // The Conv dispatcher has no VARTOSTR branch, so it falls through to the integer 0 rather than
    // raising.
    Variant fromConv = mb::dispatchBuiltin(mb::BuiltinCategory::Conv, "VARTOSTR", args);
    EXPECT_EQ(fromConv.varType(), mb::varInteger);
    EXPECT_EQ(fromConv.toInt32(), 0);

    // A name without a branch gives the integer 0; names are matched as given (upper case).
    for (mb::BuiltinCategory c :
         {mb::BuiltinCategory::Conv, mb::BuiltinCategory::Math, mb::BuiltinCategory::Other}) {
        Variant r = mb::dispatchBuiltin(c, "NOSUCHFUNCTION", args);
        EXPECT_EQ(r.varType(), mb::varInteger);
        EXPECT_EQ(r.toInt32(), 0);
    }
    // Mixed case is not matched: the dispatcher compares names as given, so callers must
    // upper-case them first.
    EXPECT_EQ(mb::dispatchBuiltin(mb::BuiltinCategory::Conv, "IntToStr", args).toInt32(), 0);
    EXPECT_EQ(mb::dispatchBuiltin(mb::BuiltinCategory::Math, "INTTOSTR", args).toInt32(), 0);
    EXPECT_EQ(mb::dispatchBuiltin(mb::BuiltinCategory::Conv, "INTTOSTR", args).toString(), "12");
    mb::resetFormatSettings();
}

} // namespace
