#include "LogCapture.h"
#include "runner/library/AddToZip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

using namespace mb::library;
using mbtest::readFile;
using mbtest::runProcess;
using mbtest::writeFile;

namespace {

// The archive read back by an independent tool: entry names, sorted.
QStringList entries(const QString& zip) {
    const auto r = runProcess("unzip", {"-Z1", zip});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QStringList names = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QByteArray entry(const QString& zip, const QString& name) {
    const auto r = runProcess("unzip", {"-p", zip, name});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.out;
}

class AddToZipTest : public ::testing::Test {
protected:
    mbtest::TempDir tmp;
    LogCapture log;
    QString p(const QString& rel) const { return tmp.filePath(rel); }
    void file(const QString& rel, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(p(rel)).path());
        ASSERT_TRUE(writeFile(p(rel), bytes));
    }
    void expectLog(const QString& mask, const QString& zip, bool ok) {
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0],
                  std::make_pair(0, QStringLiteral("Adding file(s) %1 to archive %2").arg(mask, zip)));
        EXPECT_EQ(log.lines[1], ok ? std::make_pair(1, QString("File(s) successfully added to zip archive"))
                                   : std::make_pair(4, QString("Error while adding file(s) to zip archive")));
        log.lines.clear();
    }
};

} // namespace

TEST_F(AddToZipTest, AddsMatchingFilesAndReadsBack) {
    QByteArray binary(300000, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 31 + (i >> 9));
    file("in/a.txt", "alpha");
    file("in/b.txt", binary);
    file("in/c.log", "not this");
    file("in/sub/d.txt", "not below");
    file("in/größe.txt", "umlaut");
    const QString zip = p("out.zip");
    EXPECT_TRUE(AddToZip(p("in/*.txt"), zip));
    expectLog(p("in/*.txt"), zip, true);
    EXPECT_EQ(entries(zip), (QStringList{"a.txt", "b.txt", QString::fromUtf8("größe.txt")}));
    EXPECT_EQ(entry(zip, "a.txt"), QByteArray("alpha"));
    EXPECT_EQ(entry(zip, "b.txt"), binary);
    // Stored compressed: the repetitive content takes far less room.
    file("in/zeros.bin", QByteArray(1 << 20, '\0'));
    EXPECT_TRUE(AddToZip(p("in/zeros.bin"), zip));
    EXPECT_LT(QFileInfo(zip).size(), 200000 + 300000);
}

TEST_F(AddToZipTest, ReplacesEntriesAndKeepsOthers) {
    file("in/a.txt", "version 1");
    file("in/b.txt", "b");
    const QString zip = p("out.zip");
    ASSERT_TRUE(AddToZip(p("in/a.txt"), zip));
    ASSERT_TRUE(AddToZip(p("in/b.txt"), zip));
    file("in/a.txt", "version 2, longer");
    ASSERT_TRUE(AddToZip(p("in/a?txt"), zip));
    EXPECT_EQ(entries(zip), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(entry(zip, "a.txt"), QByteArray("version 2, longer"));
    EXPECT_EQ(entry(zip, "b.txt"), QByteArray("b"));
    const auto test = runProcess("unzip", {"-t", zip});
    EXPECT_EQ(test.exitCode, 0) << test.out.constData();
}

TEST_F(AddToZipTest, NeverAddsTheArchiveToItself) {
    file("in/a.txt", "a");
    const QString zip = p("in/all.zip");
    ASSERT_TRUE(AddToZip(p("in/*"), zip));
    ASSERT_TRUE(AddToZip(p("in/*"), zip));
    EXPECT_EQ(entries(zip), QStringList{"a.txt"});
}

TEST_F(AddToZipTest, OnlyRegularFilesAreAdded) {
    // A pipe that no one writes to would never reach its end.
    file("in/a.txt", "a");
    ASSERT_EQ(::mkfifo(QFile::encodeName(p("in/pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(p("in/a.txt"), p("in/link.txt")));
    const QString zip = p("out.zip");
    EXPECT_TRUE(AddToZip(p("in/*"), zip));
    EXPECT_EQ(entries(zip), (QStringList{"a.txt", "link.txt"}));
    EXPECT_EQ(entry(zip, "link.txt"), "a");
}

TEST_F(AddToZipTest, MaskWithoutFolderUsesTheCurrentFolder) {
    file("in/here.txt", "h");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(p("in")));
    const bool ok = AddToZip("*.txt", p("rel.zip"));
    QDir::setCurrent(cwd);
    EXPECT_TRUE(ok);
    EXPECT_EQ(entries(p("rel.zip")), QStringList{"here.txt"});
}

TEST_F(AddToZipTest, Failures) {
    file("in/a.txt", "a");
    file("notazip.zip", "this is not an archive");
    struct Case {
        const char* what;
        QString zip;
    } cases[] = {
        {"not an archive", p("notazip.zip")},
        {"folder missing", p("nofolder/x.zip")},
        {"archive is a folder", p("in")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(AddToZip(p("in/*.txt"), c.zip));
        expectLog(p("in/*.txt"), c.zip, false);
    }
    EXPECT_EQ(readFile(p("notazip.zip")), QByteArray("this is not an archive"));
}

// No file matches: without an archive nothing could be saved, so that fails
// and leaves no file; an existing archive stays as it was and counts as saved.
TEST_F(AddToZipTest, MaskMatchingNothing) {
    file("in/a.txt", "a");
    file("empty/.keep", "");
    struct Case {
        const char* what;
        QString mask;
    } cases[] = {
        {"no name matches", p("in/*.doc")},
        {"only a folder matches", p("*")},
        {"folder holds no file", p("empty/*.txt")},
        {"folder missing", p("nowhere/*")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = p("new.zip");
        EXPECT_FALSE(AddToZip(c.mask, zip));
        expectLog(c.mask, zip, false);
        EXPECT_FALSE(QFileInfo::exists(zip));
    }

    const QString zip = p("kept.zip");
    ASSERT_TRUE(AddToZip(p("in/a.txt"), zip));
    log.lines.clear();
    const QByteArray before = readFile(zip);
    EXPECT_TRUE(AddToZip(p("in/*.doc"), zip));
    expectLog(p("in/*.doc"), zip, true);
    EXPECT_EQ(readFile(zip), before);
}
