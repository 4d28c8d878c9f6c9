#include "runner/core/LogFile.h"

#include "shared/locale/FormatSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using mb::LogFile;
using mb::LogRecord;

namespace {

LogRecord rec(const QString& time, const QString& title) {
    LogRecord r;
    r.time = time;
    r.title = title;
    return r;
}

// Fixed regional settings for the time texts, restored afterwards.
struct FixedFormat {
    explicit FixedFormat(const mb::FormatSettings& fs) { mb::setFormatSettings(fs); }
    ~FixedFormat() { mb::resetFormatSettings(); }
};

} // namespace

TEST(LogFile, RecordFormatDoublesGreaterThan) {
    struct Case {
        QString title;
        QString line;
    } cases[] = {
        {"Run time: 0.125 seconds", "[t]Information>Run time: 0.125 seconds>\r\n"},
        {"a>b", "[t]Information>a>>b>\r\n"},
        {">", "[t]Information>>>>\r\n"},
        {"x >> y>", "[t]Information>x >>>> y>>>\r\n"},
        {"", "[t]Information>>\r\n"},
        {"Grüße – 日本", "[t]Information>Grüße – 日本>\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogFile::format({rec("t", c.title)}), c.line) << c.title.toStdString();
        // Reading the record back gives the text as logged.
        const auto back = LogFile::parse(c.line);
        ASSERT_EQ(back.size(), 1u) << c.title.toStdString();
        EXPECT_EQ(back[0], rec("t", c.title));
    }
}

TEST(LogFile, ParseRoundTripsSeveralRecordsAndSkipsStrangeLines) {
    LogRecord withDescription = rec("03/03/2014 14:05:09", "two\r\nlines > here");
    withDescription.description = "more";
    withDescription.severity = "Warning";
    const std::vector<LogRecord> records = {rec("03/03/2014 14:05:09", "first"), withDescription,
                                            rec("03/03/2014 14:05:10", "a>b>")};
    const QString text = LogFile::format(records);
    EXPECT_EQ(LogFile::parse(text), records);

    // Lines that are not records are passed over; an unfinished last record too.
    const QString noisy = "garbage line\r\n" + text + "[no end\r\n" + "[t]Information>open title";
    EXPECT_EQ(LogFile::parse(noisy), records);
    // LF-only line ends are read too.
    EXPECT_EQ(LogFile::parse("[t]Information>x>\n[u]Information>y>\n"),
              (std::vector<LogRecord>{rec("t", "x"), rec("u", "y")}));
}

TEST(LogFile, NameFollowsScriptAndStartTime) {
    const QDateTime start(QDate(2014, 3, 3), QTime(14, 5, 9));
    struct Case {
        const char* script;
        const char* name;
    } cases[] = {
        {"job.qlavpas", "/d/Logs/job.qlavpas.20140303-140509.log"},
        {"/srv/jobs/job.qlavpasx", "/d/Logs/job.qlavpasx.20140303-140509.log"},
        {"", "/d/Logs/.20140303-140509.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mb::logFileNameFor("/d/Logs", QString::fromUtf8(c.script), start),
                  QString::fromUtf8(c.name));
}

TEST(LogFile, TimeTextUsesShortDateAndLongTime) {
    const QDateTime when(QDate(2014, 3, 3), QTime(14, 5, 9));
    FixedFormat english(mb::FormatSettings::english());
    EXPECT_EQ(LogFile::timeText(when), "03/03/2014 14:05:09");

    mb::FormatSettings german = mb::FormatSettings::english();
    german.DateSeparator = '.';
    german.ShortDateFormat = "dd/mm/yyyy";
    german.LongTimeFormat = "h:nn:ss";
    FixedFormat other(german);
    EXPECT_EQ(LogFile::timeText(when.addSecs(-5 * 3600)), "03.03.2014 9:05:09");
}

TEST(LogFile, ExistingFileIsReadInFirstAndWrittenAgainAsUtf8) {
    mbtest::TempDir tmp;
    const QString name = tmp.filePath("job.qlavpas.20140303-140509.log");
    const QByteArray earlier = "[03/03/2014 14:05:09]Information>before a>>b>\r\n";
    ASSERT_TRUE(mbtest::writeFile(name, earlier));

    LogFile log;
    log.setFileName(name);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].title, "before a>b");
    log.add(QDateTime(QDate(2014, 3, 3), QTime(14, 5, 10)), QStringLiteral("naïve ünïcödé"));
    QString error;
    ASSERT_TRUE(log.save(&error)) << error.toStdString();

    const QByteArray written = mbtest::readFile(name);
    EXPECT_TRUE(written.startsWith(earlier));
    EXPECT_TRUE(written.endsWith(QStringLiteral(">naïve ünïcödé>\r\n").toUtf8()));
    EXPECT_EQ(LogFile::parse(QString::fromUtf8(written)).size(), 2u);
}

TEST(LogFile, NoExistingFileStartsEmptyAndAFailedWriteSaysWhy) {
    mbtest::TempDir tmp;
    LogFile log;
    log.setFileName(tmp.filePath("missing/job.log"));
    EXPECT_TRUE(log.records().empty());
    log.add(QDateTime::currentDateTime(), "x");
    QString error;
    EXPECT_FALSE(log.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QDir(tmp.filePath("missing")).exists());
}

// A text from outside (a file name a server sent) cannot start a record of its
// own on a line of the file, nor carry a terminal sequence into it. Records
// read in from an earlier file are written again as they were.
TEST(LogFile, ControlCharactersInTextsAreWrittenEscaped) {
    mbtest::TempDir tmp;
    const QString name = tmp.filePath("job.log");
    const QByteArray earlier = "[03/03/2014 14:05:09]Information>two\r\nlines>\r\n";
    ASSERT_TRUE(mbtest::writeFile(name, earlier));
    LogFile log;
    log.setFileName(name);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].title, "two\r\nlines");

    const QDateTime when(QDate(2014, 3, 3), QTime(14, 5, 10));
    FixedFormat english(mb::FormatSettings::english());
    log.add(when, "/in/a\r\n[03/03/2014 14:05:10]Information>forged\x1b[2J\t.txt -> /out");
    log.add(when, "next");
    QString error;
    ASSERT_TRUE(log.save(&error)) << error.toStdString();

    const QByteArray written = mbtest::readFile(name);
    const QByteArray ours = written.mid(earlier.size());
    EXPECT_TRUE(written.startsWith(earlier));
    EXPECT_EQ(ours,
              QByteArray("[03/03/2014 14:05:10]Information>/in/a\\r\\n[03/03/2014 14:05:10]Information>>"
                         "forged\\x1b[2J\t.txt ->> /out>\r\n"
                         "[03/03/2014 14:05:10]Information>next>\r\n"));
    const auto back = LogFile::parse(QString::fromUtf8(written));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].title, "two\r\nlines");
    EXPECT_EQ(back[1].title, "/in/a\\r\\n[03/03/2014 14:05:10]Information>forged\\x1b[2J\t.txt -> /out");
    EXPECT_EQ(back[2].title, "next");
}
