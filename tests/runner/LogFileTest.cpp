#include "runner/core/LogFile.h"

#include "shared/locale/FormatSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Files of this process may grow to `bytes` and no further, as on a full disk:
// a write past the limit fails (instead of ending the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Files are made with every permission the umask allows, restored afterwards.
struct OpenUmask {
    mode_t previous = ::umask(0);
    ~OpenUmask() { ::umask(previous); }
};

QStringList titles(const std::vector<LogRecord>& records) {
    QStringList out;
    for (const LogRecord& r : records)
        out << r.title;
    return out;
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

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

// The name is the script's file name, the start time and ".log"; a script
// name too long for a folder to hold all that (255 bytes) is shortened at its
// end, by whole characters.
TEST(LogFile, NameFollowsScriptAndStartTime) {
    const QDateTime start(QDate(2014, 3, 3), QTime(14, 5, 9));
    const QString tail = ".20140303-140509.log";
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        QString script;
        QString name;
    } cases[] = {
        {"job.qlavpas", "/d/Logs/job.qlavpas" + tail},
        {"/srv/jobs/job.qlavpasx", "/d/Logs/job.qlavpasx" + tail},
        {"", "/d/Logs/" + tail},
        {QString(227, u'j') + ".qlavpas", "/d/Logs/" + QString(227, u'j') + ".qlavpas" + tail},
        {QString(228, u'j') + ".qlavpas", "/d/Logs/" + QString(228, u'j') + ".qlavpa" + tail},
        {"/srv/" + QString(247, u'j') + ".qlavpas", "/d/Logs/" + QString(235, u'j') + tail},
        {QString(123, u'\u00fc') + ".qlavpas", "/d/Logs/" + QString(117, u'\u00fc') + tail}, // two bytes each
        {emoji.repeated(61) + ".qlavpas", "/d/Logs/" + emoji.repeated(58) + tail},           // a pair each
        // Bytes that are not UTF-8 are one byte each in the name.
        {QString(247, QChar(0xDCE9)) + ".qlavpas", "/d/Logs/" + QString(235, QChar(0xDCE9)) + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mb::logFileNameFor("/d/Logs", c.script, start), c.name) << c.script.size();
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

// The run's lines go to the end of what the file holds when the run ends;
// what was there stays as it was, byte for byte.
TEST(LogFile, AnExistingFileKeepsItsRecordsAheadOfTheRunsOwn) {
    mbtest::TempDir tmp;
    const QString name = tmp.filePath("job.qlavpas.20140303-140509.log");
    const QByteArray earlier = "[03/03/2014 14:05:09]Information>before a>>b>\r\n";
    ASSERT_TRUE(mbtest::writeFile(name, earlier));

    LogFile log;
    log.setFileName(name);
    EXPECT_TRUE(log.records().empty());
    log.add(QDateTime(QDate(2014, 3, 3), QTime(14, 5, 10)), QStringLiteral("naïve ünïcödé"));
    ASSERT_EQ(log.records().size(), 1u);
    QString error;
    ASSERT_TRUE(log.save(&error)) << error.toStdString();

    const QByteArray written = mbtest::readFile(name);
    EXPECT_TRUE(written.startsWith(earlier));
    EXPECT_TRUE(written.endsWith(QStringLiteral(">naïve ünïcödé>\r\n").toUtf8()));
    EXPECT_EQ(LogFile::parse(QString::fromUtf8(written)).size(), 2u);
}

// A file that ends inside a record (a run killed while it added its lines):
// the next run's records still start lines of their own.
TEST(LogFile, AnUnfinishedLastRecordDoesNotTakeTheNextLine) {
    mbtest::TempDir tmp;
    const QString name = tmp.filePath("job.log");
    const QByteArray earlier = "[t]Information>whole>\r\n[t]Information>cut of";
    ASSERT_TRUE(mbtest::writeFile(name, earlier));
    LogFile log;
    log.setFileName(name);
    FixedFormat english(mb::FormatSettings::english());
    log.add(QDateTime(QDate(2014, 3, 3), QTime(14, 5, 10)), "next");
    QString error;
    ASSERT_TRUE(log.save(&error)) << error.toStdString();
    EXPECT_EQ(mbtest::readFile(name), earlier + "\r\n[03/03/2014 14:05:10]Information>next>\r\n");
}

TEST(LogFile, NoExistingFileStartsEmptyAndAFailedWriteSaysWhy) {
    mbtest::TempDir tmp;
    LogFile log;
    log.setFileName(tmp.filePath("missing/job.log"));
    EXPECT_TRUE(log.records().empty());
    EXPECT_TRUE(log.takeWarning().isEmpty());
    log.add(QDateTime::currentDateTime(), "x");
    // The journal cannot be made either: the line waits in memory, and that
    // is said once.
    const QString warning = log.takeWarning();
    EXPECT_TRUE(warning.startsWith("Could not write " + tmp.filePath("missing/job.log.")))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith("the log lines are kept in memory until the end of the run"));
    log.add(QDateTime::currentDateTime(), "y");
    EXPECT_TRUE(log.takeWarning().isEmpty());
    EXPECT_EQ(log.records().size(), 2u);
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

// Every record is on disk as soon as it is logged, in a file of the run's own
// that nobody else may read; the run's end moves it into the log.
TEST(LogFile, RecordsGoToAJournalOfTheRunsOwnAsTheyCome) {
    mbtest::TempDir tmp;
    OpenUmask open;
    FixedFormat english(mb::FormatSettings::english());
    const QString name = tmp.filePath("job.qlavpas.20140303-140509.log");
    LogFile log;
    log.setFileName(name);
    EXPECT_TRUE(log.journalName().isEmpty());
    const QDateTime when(QDate(2014, 3, 3), QTime(14, 5, 10));
    log.add(when, "first");
    log.add(when, "a>b");
    const QString journal = name + "." + QString::number(::getpid()) + ".part";
    EXPECT_EQ(log.journalName(), journal);
    EXPECT_EQ(mbtest::fileMode(journal), 0600u);
    const QByteArray records = "[03/03/2014 14:05:10]Information>first>\r\n"
                               "[03/03/2014 14:05:10]Information>a>>b>\r\n";
    EXPECT_EQ(mbtest::readFile(journal), records);
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(log.recordCount(), 2);

    QString error;
    ASSERT_TRUE(log.save(&error)) << error.toStdString();
    EXPECT_EQ(mbtest::readFile(name), records);
    EXPECT_EQ(mbtest::fileMode(name), 0600u);
    EXPECT_EQ(entries(tmp.path()), QStringList{"job.qlavpas.20140303-140509.log"});
    // The run is over: a later line goes nowhere.
    log.add(when, "late");
    EXPECT_EQ(mbtest::readFile(name), records);
    EXPECT_EQ(entries(tmp.path()).size(), 1);
}

TEST(LogFile, DiscardWritesNoFileAndRemovesTheJournal) {
    mbtest::TempDir tmp;
    LogFile log;
    log.setFileName(tmp.filePath("job.log"));
    log.add(QDateTime::currentDateTime(), "kept until the end");
    ASSERT_TRUE(QFileInfo::exists(log.journalName()));
    log.discard();
    log.add(QDateTime::currentDateTime(), "after the end");
    EXPECT_TRUE(entries(tmp.path()).isEmpty());
}

// Runs of one script that started in the same second share the file: each
// run's records end up there, in one piece and in order, after the records
// of the runs that ended before it.
TEST(LogFile, RunsSharingANameEachAddTheirRecordsInOnePiece) {
    mbtest::TempDir tmp;
    const QString name = tmp.filePath("job.qlavpas.20140303-140509.log");
    ASSERT_TRUE(mbtest::writeFile(name, "[t]Information>earlier>\r\n"));
    LogFile runs[3];
    for (LogFile& run : runs)
        run.setFileName(name);
    for (int i = 1; i <= 50; ++i)
        for (int r = 0; r < 3; ++r)
            runs[r].add(QDateTime::currentDateTime(), QString("run%1 %2").arg(r).arg(i));
    // One process here, so the journals' names clash and differ by a count.
    QSet<QString> journals;
    for (const LogFile& run : runs)
        journals.insert(run.journalName());
    EXPECT_EQ(journals.size(), 3);
    for (int r : {1, 0, 2}) {
        QString error;
        ASSERT_TRUE(runs[r].save(&error)) << error.toStdString();
    }
    const QStringList expected = QStringList{"earlier"} + mbtest::numberedTexts("run1 ", 1, 50) +
                                 mbtest::numberedTexts("run0 ", 1, 50) +
                                 mbtest::numberedTexts("run2 ", 1, 50);
    EXPECT_EQ(titles(LogFile::parse(QString::fromUtf8(mbtest::readFile(name)))), expected);
    EXPECT_EQ(entries(tmp.path()).size(), 1);
}

// The journal's name is the log's with more at its end: a script name that
// leaves no room for that is shortened, by whole characters, before the start
// time.
TEST(LogFile, JournalNamesOfLongScriptNamesFitTheFolder) {
    const QDateTime start(QDate(2014, 3, 3), QTime(14, 5, 9));
    const QString tail = ".20140303-140509.log." + QString::number(::getpid()) + ".part";
    struct Case {
        QString script;
        bool shortened;
    } cases[] = {
        {"job.qlavpas", false},
        {QString(227, u'j') + ".qlavpas", true},
        {QString(110, u'\u00fc') + ".qlavpas", true},                            // two bytes each
        {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(55) + ".qlavpas", true}, // a pair each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        mbtest::TempDir tmp;
        LogFile log;
        log.setFileName(mb::logFileNameFor(tmp.path(), c.script, start));
        log.add(start, "x");
        const QString journal = QFileInfo(log.journalName()).fileName();
        ASSERT_TRUE(QFileInfo::exists(log.journalName())) << journal.toStdString();
        EXPECT_LE(journal.toUtf8().size(), 255);
        EXPECT_TRUE(journal.endsWith(tail)) << journal.toStdString();
        const QString kept = journal.left(journal.size() - tail.size());
        EXPECT_EQ(QString::fromUtf8(kept.toUtf8()), kept); // no half of a character
        EXPECT_TRUE(c.script.startsWith(kept));
        EXPECT_EQ(kept.size() < c.script.size(), c.shortened);
        QString error;
        EXPECT_TRUE(log.save(&error)) << error.toStdString();
        EXPECT_EQ(entries(tmp.path()).size(), 1);
    }
}

// A full disk: records that the journal cannot take wait in memory, which is
// said once; once there is room again they go out with the next record.
TEST(LogFile, RecordsThatTheJournalCannotTakeWaitAndFollowLater) {
    mbtest::TempDir tmp;
    LogFile log;
    log.setFileName(tmp.filePath("job.log"));
    const QString filler(60, u'x');
    QStringList warnings;
    {
        FileSizeLimit full(2000);
        for (int i = 1; i <= 40; ++i) {
            log.add(QDateTime::currentDateTime(), filler + QString::number(i));
            if (const QString w = log.takeWarning(); !w.isEmpty())
                warnings << w;
        }
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Could not write " + log.journalName() + ": "))
        << warnings[0].toStdString();
    // The journal holds whole records only, and the others are not lost.
    const QByteArray onDisk = mbtest::readFile(log.journalName());
    EXPECT_LE(onDisk.size(), 2000);
    EXPECT_TRUE(onDisk.endsWith("\r\n"));
    const qsizetype written = static_cast<qsizetype>(LogFile::parse(QString::fromUtf8(onDisk)).size());
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 40);
    EXPECT_EQ(titles(log.records()), mbtest::numberedTexts(filler, 1, 40));

    log.add(QDateTime::currentDateTime(), filler + "41");
    EXPECT_TRUE(log.takeWarning().isEmpty());
    EXPECT_EQ(titles(LogFile::parse(QString::fromUtf8(mbtest::readFile(log.journalName())))),
              mbtest::numberedTexts(filler, 1, 41));
    QString error;
    ASSERT_TRUE(log.save(&error)) << error.toStdString();
    EXPECT_EQ(titles(LogFile::parse(QString::fromUtf8(mbtest::readFile(tmp.filePath("job.log"))))),
              mbtest::numberedTexts(filler, 1, 41));
}

// A save that cannot be finished takes back what it wrote, so the file holds
// what it held before (other runs' lines), and the journal keeps this run's
// lines; the reason says where they are.
TEST(LogFile, AFailedSaveLeavesTheFileAsItWasAndKeepsTheJournal) {
    mbtest::TempDir tmp;
    const QString name = tmp.filePath("job.log");
    const QByteArray earlier = LogFile::format({rec("t", QString(1000, u'e'))}).toUtf8();
    const QString filler(60, u'x');
    struct Case {
        const char* what;
        int records;
        rlim_t limitWhileLogging; // 0: none
        const char* reasonEnd;
    } cases[] = {
        {"all in the journal", 40, 0, "; the lines of this run are in "},
        {"some only in memory", 40, 2000, "; the lines of this run that could be kept are in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mbtest::writeFile(name, earlier));
        LogFile log;
        log.setFileName(name);
        {
            std::optional<FileSizeLimit> full;
            if (c.limitWhileLogging)
                full.emplace(c.limitWhileLogging);
            for (int i = 1; i <= c.records; ++i)
                log.add(QDateTime::currentDateTime(), filler + QString::number(i));
        }
        const QByteArray journalBefore = mbtest::readFile(log.journalName());
        QString error;
        {
            FileSizeLimit full(static_cast<rlim_t>(earlier.size()) + 1500);
            EXPECT_FALSE(log.save(&error));
        }
        EXPECT_EQ(mbtest::readFile(name), earlier);
        EXPECT_TRUE(error.endsWith(c.reasonEnd + log.journalName())) << error.toStdString();
        const QByteArray kept = mbtest::readFile(log.journalName());
        EXPECT_TRUE(kept.startsWith(journalBefore));
        if (!c.limitWhileLogging) {
            EXPECT_EQ(titles(LogFile::parse(QString::fromUtf8(kept))),
                      mbtest::numberedTexts(filler, 1, c.records));
        }
        QFile::remove(log.journalName());
    }
}
