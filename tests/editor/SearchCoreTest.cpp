// Search and replace rules without widgets: the histories and where the
// replace confirmation goes.
#include "IDE/core/ReplacePlacement.h"
#include "IDE/core/SearchHistory.h"
#include "IDE/core/SearchPattern.h"

#include <gtest/gtest.h>

using namespace mb;

TEST(SearchHistory, KeepsTenTextsMostRecentFirst) {
    QStringList history;
    for (int i = 1; i <= 11; ++i)
        rememberSearchText(history, QStringLiteral("text%1").arg(i));
    const QStringList stored = splitSearchHistory(joinSearchHistory(history));
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.first(), "text11");
    EXPECT_EQ(stored.last(), "text2"); // the first one was pushed out
    EXPECT_EQ(joinSearchHistory({"a", "b"}), "a\r\nb");

    // Another spelling of a known text replaces it at the top; empty is ignored.
    QStringList words{"alpha", "Beta", "gamma"};
    rememberSearchText(words, "BETA");
    rememberSearchText(words, "");
    EXPECT_EQ(words, (QStringList{"BETA", "alpha", "gamma"}));
}

TEST(ReplaceConfirmation, AsksAboutTheSearchText) {
    EXPECT_EQ(replaceQuestionText("foo"), "Replace this occurence of \"foo\"?");
}

TEST(ReplaceConfirmation, StaysBesideTheMatchInsideTheEditor) {
    const QSize dialog(328, 98);
    const struct {
        const char* what;
        QRect editor;
        int x, y1, y2;
        QPoint expected;
    } cases[] = {
        {"below the line in the upper part", {100, 100, 800, 600}, 300, 200, 214, {300, 218}},
        {"above the line in the lower third", {100, 100, 800, 600}, 300, 600, 614, {300, 498}},
        {"exactly at two thirds is still below", {100, 100, 800, 600}, 300, 486, 500, {300, 504}},
        {"moved left at the right edge", {100, 100, 800, 600}, 700, 200, 214, {572, 218}},
        {"centred on a narrow editor", {100, 100, 300, 600}, 150, 200, 214, {86, 218}},
        {"centred when as wide as the dialog", {100, 100, 328, 600}, 150, 200, 214, {100, 218}},
        {"odd difference truncated toward zero", {100, 100, 301, 600}, 150, 200, 214, {87, 218}},
    };
    for (const auto& c : cases) {
        const QRect bounds = confirmReplaceBounds(c.editor, c.x, c.y1, c.y2, dialog);
        EXPECT_EQ(bounds.topLeft(), c.expected) << c.what;
        EXPECT_EQ(bounds.size(), dialog) << c.what;
    }
}

TEST(SearchPattern, ListsBothCasesWhereTheControlFoldsOnlyAscii) {
    const struct {
        QString text;
        bool needed;
        QString pattern;
    } cases[] = {
        {"plain ascii", false, "[pP][lL][aA][iI][nN] [aA][sS][cC][iI][iI]"},
        {"Ärger?", true, "[äÄ][rR][gG][eE][rR]\\?"},
        {"ß (x.y)", false, "ß \\([xX]\\.[yY]\\)"},
        {"1+1=2", false, "1\\+1=2"},
        {"Ωmega", true, "[ωΩ][mM][eE][gG][aA]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(needsCaseClasses(c.text), c.needed) << c.text.toStdString();
        EXPECT_EQ(caseClassPattern(c.text), c.pattern) << c.text.toStdString();
    }
}
