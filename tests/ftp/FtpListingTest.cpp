// The readers of LIST and MLSD lines, and the deletion patterns.
#include "runner/clients/ftp/FtpListing.h"
#include "runner/clients/TransferError.h"
#include "runner/clients/ftp/FtpConnection.h"
#include "runner/clients/ftp/RemotePattern.h"

#include <gtest/gtest.h>

#include <stdexcept>

using mb::RemoteEntry;

namespace {

// Fixed clock so the year given to a Unix line without one does not hang on the test day: "Jan 02"
// falls before 2024-03-10 and stays in 2024, while "Dec 24" would fall after it and goes back to
// 2023.
const QDateTime kNow(QDate(2024, 3, 10), QTime(12, 0), Qt::LocalTime);

// Each row is a LIST line and the entry parseListLine must make of it, or nothing where name is
// null; the device line's "1,   3" reads as size 0, and DOS lines carry no mode.
TEST(FtpListLine, ReadsUnixAndDosLines) {
    using K = RemoteEntry::Kind;
    const struct {
        const char* line;
        const char* name; // nullptr: nothing is read
        K kind;
        qint64 size;
        const char* when; // "yyyy-MM-dd hh:mm"
        // "rwsr-xr-T" keeps only its rwx bits, 04754 & 0777 = 0754: the s counts as owner execute,
        // the T as none.
        unsigned permissions;
    } cases[] = {
        {"-rw-r--r--   1 owner group     1234 Jan 02 10:00 file.txt", "file.txt", K::File, 1234,
         "2024-01-02 10:00", 0644},
        // A recent date without a year that would lie in the future is last year's.
        {"-rw-r--r--   1 owner group       12 Dec 24 18:30 gift.txt", "gift.txt", K::File, 12, "2023-12-24 18:30",
         0644},
        {"drwxr-x---   2 owner group     4096 Feb 29  2020 a folder", "a folder", K::Directory, 4096,
         "2020-02-29 00:00", 0750},
        {"lrwxrwxrwx   1 owner group        7 Mar  1  2021 link -> target", "link", K::Link, 7, "2021-03-01 00:00",
         0777},
        {"-rwsr-xr-T   1 owner group        1 Mar  1  2021   two leading blanks", "  two leading blanks", K::File, 1,
         "2021-03-01 00:00", 04754 & 0777},
        // No group column.
        {"-rw-r--r--   1 owner     99 Mar  1 09:15 nogroup.bin", "nogroup.bin", K::File, 99, "2024-03-01 09:15", 0644},
        {"crw-rw-rw-   1 root root   1,   3 Mar  1  2021 null", "null", K::Other, 0, "2021-03-01 00:00", 0666},
        {"03-01-24  10:00AM       <DIR>          Some Dir", "Some Dir", K::Directory, 0, "2024-03-01 10:00", 0},
        {"12-31-1999  11:59PM            123456 old file.zip", "old file.zip", K::File, 123456, "1999-12-31 23:59",
         0},
        {"03-01-24  12:05AM                 5 midnight", "midnight", K::File, 5, "2024-03-01 00:05", 0},
        {"total 12", nullptr, K::File, 0, "", 0},
        {"", nullptr, K::File, 0, "", 0},
        {"-rw-r--r--   1 owner group     1234 Jan 02 10:00", nullptr, K::File, 0, "", 0},
        {"-rw-r--r--   1 owner group     12x4 Jan 02 10:00 bad size", nullptr, K::File, 0, "", 0},
        {"-rw-r--r--   1 owner group       12 Foo 02 10:00 bad month", nullptr, K::File, 0, "", 0},
        {"13-01-24  10:00AM  5 bad month", nullptr, K::File, 0, "", 0},
        {"01-01-24  13:00PM  5 bad hour", nullptr, K::File, 0, "", 0},
        {"-rw-r--r--   1 owner group        1 Jan 02 10:00 bad\xff\xfe name", nullptr, K::File, 0, "", 0},
        // A name whose last character is cut short is no name: not "cut", nor an empty one.
        {"-rw-r--r--   1 owner group        1 Jan 02 10:00 cut\xc3", nullptr, K::File, 0, "", 0},
        {"-rw-r--r--   1 owner group        1 Jan 02 10:00 \xcf", nullptr, K::File, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<RemoteEntry> e = mb::parseListLine(QByteArray(c.line), kNow);
        if (c.name == nullptr) {
            EXPECT_FALSE(e.has_value());
            continue;
        }
        // ASSERT ends the whole test at the first row that should parse but does not, as the
        // checks after it would read an empty optional.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->name, QString::fromUtf8(c.name));
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->size, c.size);
        // Compared to the minute: "12:05AM" must read as 00:05 and "11:59PM" as 23:59, and lines
        // with a year instead of a time read as midnight.
        EXPECT_EQ(e->modified.toString(QStringLiteral("yyyy-MM-dd hh:mm")), QLatin1String(c.when));
        EXPECT_EQ(e->permissions, c.permissions);
    }
}

// Facts come before the first blank and the name after it, so a name may hold blanks, ';' and '=';
// fact names are read in any case, a line with no type is Other, and cdir, pdir and nameless lines
// give nothing.
TEST(FtpListLine, ReadsMlsxFacts) {
    using K = RemoteEntry::Kind;
    const struct {
        const char* line;
        const char* name;
        K kind;
        qint64 size;
        const char* utc;
    } cases[] = {
        {"type=file;size=12;modify=20240102100000;UNIX.mode=0644; a b;c=d.txt", "a b;c=d.txt", K::File, 12,
         "2024-01-02 10:00:00"},
        {"Type=DIR;Modify=20231231235959.123; folder", "folder", K::Directory, 0, "2023-12-31 23:59:59"},
        {"type=OS.unix=symlink;size=3; link", "link", K::Link, 3, ""},
        {"type=OS.unix=slink:/target; link2", "link2", K::Link, 0, ""},
        {"type=file;size=1;modify=20241340000000; badtime", "badtime", K::File, 1, ""},
        {"size=5; untyped", "untyped", K::Other, 5, ""},
        {"type=cdir; /the/folder", nullptr, K::File, 0, ""},
        {"type=pdir; ..", nullptr, K::File, 0, ""},
        {"type=file;size=1;", nullptr, K::File, 0, ""},
        {"type=file; ", nullptr, K::File, 0, ""},
        {"type=file;size=1; cut\xe2\x82", nullptr, K::File, 0, ""},
        {"type=file;size=1; \xcf", nullptr, K::File, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<RemoteEntry> e = mb::parseMlsxLine(QByteArray(c.line));
        if (c.name == nullptr) {
            EXPECT_FALSE(e.has_value());
            continue;
        }
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->name, QString::fromUtf8(c.name));
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->size, c.size);
        // Compared after toUTC, so the result does not hang on the local zone; an invalid time
        // becomes an empty string, matching rows such as the bad modify date that keep the entry
        // but no time.
        EXPECT_EQ(e->modified.isValid() ? e->modified.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                        : QString(),
                  QLatin1String(c.utc));
    }
}

// In MLSD mode a bare CR does not end a line, so "carriage\rreturn" and the name holding a NUL
// reach the name check and are dropped; the lines around them are kept, the last one though no
// line end follows it.
TEST(FtpListing, NamesWithLineBreaksOrNulAreLeftOut) {
    // The NUL is appended on its own, as a string literal would end at it.
    const QByteArray mlsd = QByteArray("type=file;size=1; ok\r\n"
                                       "type=file;size=1; carriage\rreturn\r\n"
                                       "type=file;size=1; nul") +
                            QByteArray(1, '\0') + "byte\r\ntype=file;size=2; last";
    const std::vector<RemoteEntry> entries = mb::parseListing(mlsd, true, kNow);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("ok"));
    EXPECT_EQ(entries[1].name, QStringLiteral("last"));
}

// The answer read as it arrives, in pieces of any size, gives what the whole
// answer gives; a line longer than any listing line is passed over.
TEST(FtpListing, ReadInPiecesAsWhole) {
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    QByteArray text;
    // 300 distinct lines, every third ended by CRLF and the rest by LF, so both line ends must be
    // taken.
    for (int i = 0; i < 300; ++i)
        text += "-rw-r--r-- 1 owner group " + QByteArray::number(i) + " Jan  2 10:00 file " +
                QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : "\n");
    // With its prefix this line exceeds kMaxLine, so it is skipped and adds no entry.
    text += "-rw-r--r-- 1 o g 1 Jan  2 10:00 " + QByteArray(mb::FtpListingReader::kMaxLine, 'x') + "\r\n";
    text += "-rw-r--r-- 1 o g 9 Jan  2 10:00 last without a line end";
    const std::vector<mb::RemoteEntry> whole = mb::parseListing(text, false, now);
    // 300 numbered lines plus the last one, which has no line end.
    ASSERT_EQ(whole.size(), 301u);
    EXPECT_EQ(whole.back().name, QStringLiteral("last without a line end"));
    // Pieces from one byte, which splits every line and every CRLF, up to ones holding many lines.
    for (const qsizetype piece : {1, 2, 7, 4096, 100000}) {
        SCOPED_TRACE(piece);
        mb::ListingLimit limit(QStringLiteral("/in"));
        mb::FtpListingReader reader(false, now, &limit);
        for (qsizetype at = 0; at < text.size(); at += piece)
            reader.feed(text.constData() + at, std::min(piece, text.size() - at));
        const std::vector<mb::RemoteEntry> read = reader.finish();
        ASSERT_EQ(read.size(), whole.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].name, whole[i].name);
            EXPECT_EQ(read[i].size, whole[i].size);
        }
        // The limit counts kept entries only, not the skipped line.
        EXPECT_EQ(limit.entries(), 301);
    }
}

// What one listing may hold, counted as its entries are kept.
TEST(FtpListing, TheBoundsOfOneListing) {
    // By the 600 MB reckoning beside it, 500 texts of a million characters come to 1000 MB, past
    // the 768 MB bound; every other bound holds at its maximum and breaks one past it.
    struct Case {
        qint64 entries;
        qsizetype chars; // of each
        qint64 received;
        const char* refused; // what the refusal says, or nothing
    } cases[] = {
        {mb::ListingLimit::kMaxEntries, 10, 0, nullptr},
        {mb::ListingLimit::kMaxEntries + 1, 10, 0, "holds more than 2000000 entries"},
        {1000000, 255, 0, nullptr}, // a million of the longest names
        {300, 1000000, 0, nullptr}, // texts of a million characters: 600 MB
        {500, 1000000, 0, "needs more than 768 MB of memory"},
        {0, 0, mb::ListingLimit::kMaxReceived, nullptr},
        {0, 0, mb::ListingLimit::kMaxReceived + 1, "goes on past 2048 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " x " + std::to_string(c.chars));
        mb::ListingLimit limit(QStringLiteral("/x"));
        QString refusal;
        // The first add that breaks a bound throws and ends the loop there; received is reached
        // only when every entry fits.
        try {
            for (qint64 i = 0; i < c.entries; ++i)
                limit.add(c.chars);
            limit.received(c.received);
        } catch (const mb::RefusedAnswer& e) {
            refusal = e.why();
            EXPECT_EQ(e.code(), mb::teRemoteFailure);
        }
        if (c.refused)
            EXPECT_TRUE(refusal.contains(QLatin1String(c.refused))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
}

// sendable refuses CR, LF, NUL and a lone surrogate, which has no UTF-8 form, and lets blanks,
// '%', '?' and '#' through. urlPath writes "/%2F", then the path without its first slash with
// reserved and non-ASCII bytes escaped, and a trailing slash for folders.
TEST(FtpPaths, CommandsAndUrlsCarryNoLineBreak) {
    EXPECT_TRUE(mb::FtpConnection::sendable(QStringLiteral("/a b/c%2F?#.txt")));
    for (const QString& bad : {QStringLiteral("/a\r\nMKD b"), QStringLiteral("/a\nb"), QStringLiteral("/a\rb"),
                              QStringLiteral("/a") + QChar(0) + QStringLiteral("b"), QString(QChar(0xD800))})
        EXPECT_FALSE(mb::FtpConnection::sendable(bad)) << bad.toStdString();
    EXPECT_EQ(mb::FtpConnection::urlPath(QStringLiteral("/"), true), "/%2F/");
    EXPECT_EQ(mb::FtpConnection::urlPath(QStringLiteral("/a b/#?%.txt"), false), "/%2Fa%20b/%23%3F%25.txt");
    EXPECT_EQ(mb::FtpConnection::urlPath(QStringLiteral("/dir"), true), "/%2Fdir/");
    EXPECT_EQ(mb::FtpConnection::urlPath(QStringLiteral("/\u00e9"), false), "/%2F%C3%A9");
}

// Masks split at '|' are trimmed and matched against the whole name in the given case; an empty
// piece takes nothing, an empty pattern everything. After "regex:" in any case the expression is
// searched anywhere in the name under its own case rules, so only "(?i)" lets "^a\d" take
// "A1.txt".
TEST(FtpPattern, MasksAndExpressions) {
    const struct {
        const char* pattern;
        bool caseSensitive;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.txt|*.log", false, "a.LOG", true},
        {"*.txt|*.log", true, "a.LOG", false},
        {"*.txt|*.log", false, "a.dat", false},
        {"*.txt|", false, "a.dat", false},
        {"|", false, "a.dat", false},
        {" *.txt | *.log ", false, "b.log", true},
        {"", false, "anything", true},
        {"a?.txt", false, "ab.txt", true},
        {"a?.txt", false, "abc.txt", false},
        {"regex:^a\\d", false, "a1.txt", true},
        {"REGEX:^a\\d", false, "A1.txt", false},
        {"regex:(?i)^a\\d", true, "A1.txt", true},
        {"regex:txt", false, "my.txt.bak", true},
        {"regex:", false, "x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        const mb::RemotePattern p(QString::fromUtf8(c.pattern), c.caseSensitive);
        EXPECT_EQ(p.matches(QString::fromUtf8(c.name)), c.matches);
    }
    // A bad expression is refused when the pattern is built.
    EXPECT_THROW(mb::RemotePattern(QStringLiteral("regex:(unclosed"), false), std::invalid_argument);
}

} // namespace
