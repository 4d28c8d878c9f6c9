#include "DateValues.h"
#include "runner/common/DateTime.h"
#include "runner/common/LastPos.h"
#include "runner/common/SleepMs.h"
#include "runner/common/Wildcard.h"
#include "shared/paths/FilePaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace mb;

TEST(FilePaths, SplitAtSlashOnly) {
    struct Case {
        QString name, path, file, ext;
    } cases[] = {
        {"/in/a.txt", "/in/", "a.txt", ".txt"},
        {"a.txt", "", "a.txt", ".txt"},
        {"/in/", "/in/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {"dir.d/file", "dir.d/", "file", ""},
        {"arch.tar.gz", "", "arch.tar.gz", ".gz"},
        {"/home/u/.bashrc", "/home/u/", ".bashrc", ".bashrc"},
        {"c:\\x\\y.z", "", "c:\\x\\y.z", ".z"},
        {"trailing.", "", "trailing.", "."},
        {"/a//b", "/a//", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ExtractFilePath(c.name) + ExtractFileName(c.name), c.name);
    }
}

TEST(FilePaths, ChangeFileExt) {
    struct Case {
        QString name, ext, expected;
    } cases[] = {
        {"/in/a.txt", ".log", "/in/a.log"},
        {"/in/a", ".log", "/in/a.log"},
        {"a.tar.gz", ".zip", "a.tar.zip"},
        {"dir.d/file", ".x", "dir.d/file.x"},
        {"a.txt", "", "a"},
        {"", ".x", ".x"},
        {"/in/.profile", ".bak", "/in/.bak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.expected) << c.name.toStdString();
}

TEST(LastPos, FindsLastOccurrenceOneBased) {
    struct Case {
        QString ch, text;
        qsizetype expected;
    } cases[] = {
        {"/", "/in/a.txt", 4}, {"/", "a.txt", 0}, {"/", "", 0},     {"/", "/", 1},
        {"a", "banana", 6},    {"", "abc", 0},    {"/x", "a/b", 2}, {"é", "éxé", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastPos(c.ch, c.text), c.expected) << c.ch.toStdString() << " in " << c.text.toStdString();
}

TEST(Wildcard, Matching) {
    struct Case {
        QString name, pattern;
        bool expected;
    } cases[] = {
        {"a.txt", "*.txt", true},
        {"a.txt", "*.TXT", false},
        {"a.txt", "a.txt", true},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"a.txt.bak", "*.txt", false},
        {"", "*", true},
        {"", "?", false},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcb", "a*bc", false},
        {".hidden", "*", true},
        {"x", "", false},
        {"a*b", "a*b", true},
        {"noext", "*.*", false},
        {"a.b", "*.*", true},
        {"日本.txt", "??.txt", true},
        {"😀.txt", "?.txt", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.expected)
            << c.name.toStdString() << " ~ " << c.pattern.toStdString();
    struct Folded {
        QString name, pattern;
        bool expected;
    } folded[] = {
        {"A.TXT", "*.txt", true}, {"Größe.doc", "GRÖSSE.DOC", false},
        {"ÄB", "äb", true},       {"abc", "A?C", true},
        {"abc", "A?D", false},
    };
    for (const auto& c : folded)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern, false), c.expected)
            << c.name.toStdString() << " ~ " << c.pattern.toStdString();
    // Surrogates that are no halves of pairs (the characters that stand for
    // bytes of a name that are not UTF-8) match themselves only; "?" takes one.
    const QString e9 = QString(QChar(0xDCE9)), e8 = QString(QChar(0xDCE8)), high = QString(QChar(0xD83D));
    struct Lone {
        QString name, pattern;
        bool expected;
    } lone[] = {
        {"a" + e9, "a" + e8, false},
        {"a" + e9, "a" + e9, true},
        {e9 + e8, "??", true},
        {e9 + e8, "?", false},
        {high, QString(QChar(0xFFFD)), false},
        {high + "x", "?x", true},
    };
    for (const bool caseSensitive : {true, false})
        for (const auto& c : lone)
            EXPECT_EQ(MatchesWildcard(c.name, c.pattern, caseSensitive), c.expected)
                << c.name.toStdString() << " ~ " << c.pattern.toStdString() << " " << caseSensitive;
    EXPECT_TRUE(HasWildcards("a*"));
    EXPECT_TRUE(HasWildcards("a?"));
    EXPECT_FALSE(HasWildcards("a.txt"));
}

TEST(DateTime, LocalDateTimeValue) {
    struct Case {
        QDate date;
        QTime time;
        double value;
    } cases[] = {
        {{1899, 12, 30}, {0, 0}, 0.0},     {{1900, 1, 1}, {0, 0}, 2.0},
        {{1899, 12, 29}, {6, 0}, -1.25}, // before day zero the fraction still counts forward
        {{2023, 3, 15}, {12, 0}, 45000.5}, {{2000, 2, 29}, {18, 0}, 36585.75},
        {{1, 1, 1}, {0, 0}, -693593.0},    {{9999, 12, 31}, {0, 0}, 2958465.0},
        {{10000, 1, 1}, {12, 0}, 0.5}, // no date value: day zero
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LocalDateTimeValue(QDateTime(c.date, c.time)), c.value)
            << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_DOUBLE_EQ(LocalDateTimeValue(QDateTime({2020, 1, 1}, {23, 59, 59, 999})),
                     dateValue(2020, 1, 1, 23, 59, 59, 999));
}

// The suite runs with TZ set to Central European rules (UTC+1, summer UTC+2).
TEST(DateTime, FileTimeToLocalDateTime) {
    struct Case {
        platform::FileTime utc;
        QDate date;
        QTime time;
    } cases[] = {
        {{0, 0}, {1970, 1, 1}, {1, 0}},
        {{1688169600, 0}, {2023, 7, 1}, {2, 0}},        // summer time
        {{1703980799, 0}, {2023, 12, 31}, {0, 59, 59}}, // winter time
        {{1711846800, 0}, {2024, 3, 31}, {3, 0}},       // just after the spring change
        {{1711846799, 0}, {2024, 3, 31}, {1, 59, 59}},  // just before it
        {{1688169600, 500000000}, {2023, 7, 1}, {2, 0, 0, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc.seconds);
        const double v = FileTimeToLocalDateTime(c.utc);
        EXPECT_NEAR(v, LocalDateTimeValue(QDateTime(c.date, c.time)), 1e-9);
    }
    // Sub-millisecond parts survive in the value.
    const double a = FileTimeToLocalDateTime({1688169600, 250000});
    const double b = FileTimeToLocalDateTime({1688169600, 0});
    EXPECT_GT(a, b);
}

TEST(DateTime, NowIsLocalAndMillisecondBased) {
    const QDateTime before = QDateTime::currentDateTime();
    const double now = NowDateTime();
    const QDateTime after = QDateTime::currentDateTime();
    const DateParts d = decodeDate(now);
    const TimeParts t = decodeTime(now);
    const QDateTime decoded(QDate(d.year, d.month, d.day), QTime(t.hour, t.minute, t.second, t.msec));
    EXPECT_GE(decoded, before.addMSecs(-1));
    EXPECT_LE(decoded, after.addMSecs(1));
}

TEST(SleepMs, WaitsAtLeastTheTimeAndZeroReturns) {
    SleepMs(0);
    SleepMs(-5);
    const auto start = std::chrono::steady_clock::now();
    SleepMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}
