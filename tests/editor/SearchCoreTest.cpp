// Search and replace rules without widgets: the histories, where the replace
// confirmation goes, matching and replacing over the control's bytes.
#include "IDE/core/RangeReplacement.h"
#include "IDE/core/ReplacePlacement.h"
#include "IDE/core/SearchHistory.h"
#include "IDE/core/TextMatcher.h"
#include "IDE/core/Utf8Text.h"

#include <gtest/gtest.h>

using namespace mb;

TEST(SearchHistory, KeepsTenTextsMostRecentFirst) {
    QStringList history;
    // Eleven texts go in newest last; after a join and split ten come back newest first, so text1
    // is dropped.
    for (int i = 1; i <= 11; ++i)
        rememberSearchText(history, QStringLiteral("text%1").arg(i));
    const QStringList stored = splitSearchHistory(joinSearchHistory(history));
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.first(), "text11");
    EXPECT_EQ(stored.last(), "text2"); // the first one was pushed out
    // Entries are joined with CR LF between them and none after the last.
    EXPECT_EQ(joinSearchHistory({"a", "b"}), "a\r\nb");

    // Another spelling of a known text replaces it at the top; empty is ignored.
    QStringList words{"alpha", "Beta", "gamma"};
    // "BETA" matches "Beta" when case is ignored, so it takes that entry's place at the top while
    // alpha and gamma keep their order.
    rememberSearchText(words, "BETA");
    rememberSearchText(words, "");
    EXPECT_EQ(words, (QStringList{"BETA", "alpha", "gamma"}));
}

TEST(ReplaceConfirmation, AsksAboutTheSearchText) {
    EXPECT_EQ(replaceQuestionText("foo"), "Replace this occurence of \"foo\"?");
}

// Each case calls confirmReplaceBounds with an editor rectangle (x, y, width, height), the match's
// x and its line's top y1 and bottom y2. The expected point puts the dialog 4 px under y2 (214 + 4
// = 218) or 4 px above y1 (600 - 98 - 4 = 498). A right edge past the editor's moves the dialog
// left (900 - 328 = 572). An editor narrower than the dialog centres it (100 + (300 - 328) / 2 =
// 86; with width 301 the -27 / 2 gives -13, so 87).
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

// Each byte that is not part of a valid UTF-8 sequence becomes one U+FFFD of its own, so a cut,
// overlong, surrogate or out-of-range sequence yields as many replacement characters as it has
// bytes, and a NUL stays a character.
TEST(Utf8Text, EveryByteStaysCountable) {
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ascii", "abc", "abc"},
        {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", QString::fromUtf8("ä€😀")},
        {"a lone continuation byte", "a\x80z", QStringLiteral("a\uFFFDz")},
        {"a latin-1 letter before ascii", "caf\xE9!", QStringLiteral("caf\uFFFD!")},
        {"a cut sequence", "ok \xE2\x82", QStringLiteral("ok \uFFFD\uFFFD")},
        {"an overlong slash", "\xC0\xAF", QStringLiteral("\uFFFD\uFFFD")},
        {"an encoded surrogate", "\xED\xA0\x80", QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"NUL bytes", QByteArray("a\0b", 3), QString(QStringLiteral("a_b")).replace(u'_', QChar(0))},
    };
    for (const auto& c : cases) {
        const QString text = decodeUtf8Lenient(c.bytes);
        EXPECT_EQ(text, c.text) << c.what;
        // Every character boundary of the text leads back to its byte.
        Utf8Offsets offsets(c.bytes);
        // bytes adds each character's UTF-8 length but counts 1 for U+FFFD, since each stands for
        // one bad byte. For "ä€😀" the boundaries 0, 1, 2 and 4 map to 0, 2, 5 and 9.
        qsizetype bytes = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            // The index between the two halves of a surrogate pair is no character boundary, so it
            // is not checked.
            if (i > 0 && text[i - 1].isHighSurrogate())
                continue;
            const qsizetype expected = i == 0 ? 0 : bytes;
            EXPECT_EQ(offsets.byteOffset(i), expected) << c.what << " at " << i;
            if (i < text.size()) {
                const QString ch = text.mid(i, text[i].isHighSurrogate() ? 2 : 1);
                bytes += ch == QStringLiteral("\uFFFD") ? 1 : ch.toUtf8().size();
            }
        }
    }
}

// Ranges are half-open: "xfoo" holds foo at 9..12 and "foo_1" at 13..16. The underscore counts as
// a word character, so whole words keep only 0..3 and 4..7. A backward walk must give the same
// ranges in reverse order.
TEST(TextMatcher, FindsByCaseAndWholeWords) {
    using Options = TextMatcher::Options;
    //                     0123456789012345678
    const QString text = QString::fromUtf8("foo Foo xfoo foo_1 ÄRGER ärger");
    const struct {
        const char* what;
        QString needle;
        Options options;
        std::vector<TextRange> forwards;
    } cases[] = {
        {"ignoring case", "FOO", {}, {{0, 3}, {4, 7}, {9, 12}, {13, 16}}},
        {"case-sensitive", "Foo", {.caseSensitive = true}, {{4, 7}}},
        {"whole words", "foo", {.wholeWords = true}, {{0, 3}, {4, 7}}},
        {"whole words and case", "foo", {.caseSensitive = true, .wholeWords = true}, {{0, 3}}},
        {"letters beyond ASCII", QString::fromUtf8("ärger"), {}, {{19, 24}, {25, 30}}},
        {"letters beyond ASCII, case-sensitive",
         QString::fromUtf8("ärger"),
         {.caseSensitive = true},
         {{25, 30}}},
        {"nothing", "bar", {}, {}},
        {"an empty needle finds nothing", "", {}, {}},
    };
    for (const auto& c : cases) {
        const TextMatcher matcher(text, c.needle, c.options);
        EXPECT_EQ(matcher.all(false), c.forwards) << c.what;
        std::vector<TextRange> backwards(c.forwards.rbegin(), c.forwards.rend());
        EXPECT_EQ(matcher.all(true), backwards) << c.what;
    }
}

TEST(TextMatcher, WalksLikeASearchThatGoesOn) {
    // Overlapping occurrences: each walk takes the first it meets and goes on past it.
    const TextMatcher aa(u"aaaaa", QStringLiteral("aa"), {});
    // Forward, 0..2 is taken and the walk goes on from 2, so 1..3 is never reported and the single
    // a at 4 is left over; backward from the end gives 3..5 then 1..3.
    EXPECT_EQ(aa.all(false), (std::vector<TextRange>{{0, 2}, {2, 4}}));
    EXPECT_EQ(aa.all(true), (std::vector<TextRange>{{3, 5}, {1, 3}}));
    // next(1) gives the first match starting at 1 or later, and previous(4) the last one ending at
    // 4 or earlier; from 4 only one a remains and before 1 no pair fits, so both of the last two
    // calls find nothing.
    EXPECT_EQ(aa.next(1), (TextRange{1, 3}));
    EXPECT_EQ(aa.previous(4), (TextRange{2, 4}));
    EXPECT_FALSE(aa.next(4));
    EXPECT_FALSE(aa.previous(1));

    // Whole words look past the scope's ends at what surrounds it.
    const QString scope = QStringLiteral("foo bar foo");
    // The last two arguments are the characters before and after the scope: an x before it stops
    // the first foo from being a whole word, an underscore after it stops the last, and brackets
    // stop neither.
    EXPECT_EQ(TextMatcher(scope, "foo", {.wholeWords = true}, u'x', u' ').all(false),
              (std::vector<TextRange>{{8, 11}}));
    EXPECT_EQ(TextMatcher(scope, "foo", {.wholeWords = true}, u' ', u'_').all(false),
              (std::vector<TextRange>{{0, 3}}));
    EXPECT_EQ(TextMatcher(scope, "foo", {.wholeWords = true}, u'(', u')').all(true),
              (std::vector<TextRange>{{8, 11}, {0, 3}}));
}

TEST(RangeReplacement, BuildsTheStretchInOnePass) {
    const QByteArray text = "a foo b foo c foo";
    const std::vector<TextRange> ranges = {{2, 5}, {8, 11}, {14, 17}};
    // The result covers the stretch from the first range's start to the last range's end (bytes 2
    // to 17), with each range replaced and the text between kept; with the first two ranges the
    // stretch is 2..11, and with no ranges it is empty.
    EXPECT_EQ(replaceRanges(text, ranges, "QQQQ"), QByteArray("QQQQ b QQQQ c QQQQ"));
    EXPECT_EQ(replaceRanges(text, std::span(ranges).first(2), ""), QByteArray(" b "));
    EXPECT_EQ(replaceRanges(text, {}, "x"), QByteArray());

    // Runs of at most a stretch's length, taken from either end; never empty.
    const struct {
        qsizetype maxBytes;
        size_t front;
        size_t back;
    } runs[] = {{15, 3, 3}, {9, 2, 2}, {8, 1, 1}, {1, 1, 1}};
    // The spans from the front are 2..5, 2..11 and 2..17, that is 3, 9 and 15 bytes; from the back
    // 14..17, 8..17 and 2..17 give the same sizes. A limit of 1 still yields one range.
    for (const auto& r : runs) {
        EXPECT_EQ(runFromFront(ranges, r.maxBytes), r.front) << r.maxBytes;
        EXPECT_EQ(runFromBack(ranges, r.maxBytes), r.back) << r.maxBytes;
    }
    EXPECT_EQ(runFromFront({}, 10), 0u);
    EXPECT_EQ(runFromBack({}, 10), 0u);
}
