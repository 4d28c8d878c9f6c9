// Ini files as scripts use them: the same cases on the in-memory and the
// on-disk class, typed values under two locale settings, the registrations,
// and the writes that must not damage the file.
#include "BuiltinCall.h"
#include "ScriptClasses.h"

#include "engine/modules/core/TMemoryStream.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/ini/TIniFile.h"
#include "engine/modules/ini/TMemIniFile.h"
#include "shared/locale/DateTimeText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

using mb::TCustomIniFile;
using mb::TStringList;
using mb::Variant;
using namespace mbtest;

namespace {

enum class Kind { Memory, Disk };

// gtest uses this overload to print a Kind parameter in failure messages, so a failing case names
// the class under test instead of an enum value.
void PrintTo(Kind k, std::ostream* os) {
    *os << (k == Kind::Memory ? "TMemIniFile" : "TIniFile");
}

// Builds the chosen class behind a TCustomIniFile pointer and opens the path at once, so every
// IniBothKinds case drives both classes through the same base-class calls; the path need not exist
// yet.
std::unique_ptr<TCustomIniFile> openIni(Kind kind, const QString& path) {
    std::unique_ptr<TCustomIniFile> f;
    if (kind == Kind::Memory)
        f = std::make_unique<mb::TMemIniFile>();
    else
        f = std::make_unique<mb::TIniFile>();
    f->Open(path);
    return f;
}

QStringList linesOf(const TStringList& l) {
    return l.lines();
}

// Returns the text raisedBy reports for whatever f raises, in the "Class: message" form the
// expectations below compare against.
QString raised(const std::function<void()>& f) {
    return raisedBy(f);
}

class IniBothKinds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { path = dir.filePath(QStringLiteral("t.ini")); }
    // May be called more than once in a case; each call returns a new object opened on the same
    // path.
    std::unique_ptr<TCustomIniFile> open() { return openIni(GetParam(), path); }
    TempDir dir;
    QString path;
};

TEST_P(IniBothKinds, StringListsSectionsAndValues) {
    // Section S holds x twice, and a comment line comes before it; the reads below show how the
    // duplicate and the comment are treated.
    ASSERT_TRUE(writeFile(path, "; kept\n[S]\nx=1\ny=2\nx=3\n[Other]\nk=v\n"));
    auto ini = open();
    TStringList list;

    // The Part's cases: a list into a section and back.
    list.setLines({QStringLiteral("a"), QStringLiteral("b")});
    // The list is stored as Items0, Items1, … plus Count; the true flag clears the section first,
    // as the duplicate-erasing case further down shows.
    ini->WriteTStrings(QStringLiteral("L"), list, true);
    TStringList back;
    // With true the target list is replaced; with false, as below, the read entries are appended
    // after what it already holds.
    ini->ReadTStrings(QStringLiteral("L"), back, true);
    EXPECT_EQ(linesOf(back), (QStringList{"a", "b"}));
    EXPECT_EQ(ini->ReadString(QStringLiteral("L"), QStringLiteral("Items1"), QString()), QStringLiteral("b"));
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("L"), QStringLiteral("Count"), -1), 2);
    back.setLines({QStringLiteral("kept")});
    ini->ReadTStrings(QStringLiteral("L"), back, false); // appends
    EXPECT_EQ(linesOf(back), (QStringList{"kept", "a", "b"}));

    // Values without their idents; a duplicate ident gives the first value.
    ini->ReadSectionValuesEx(QStringLiteral("s"), list);
    EXPECT_EQ(linesOf(list), (QStringList{"1", "2", "1"}));
    ini->ReadSection(QStringLiteral("S"), list);
    EXPECT_EQ(linesOf(list), (QStringList{"x", "y", "x"}));
    // Unlike the values-only read, the raw lines keep each duplicate's own value, so the second x
    // shows 3.
    ini->ReadSectionValues(QStringLiteral("S"), list);
    EXPECT_EQ(linesOf(list), (QStringList{"x=1", "y=2", "x=3"}));
    // Sections come in file order; L is last because the write above created it at the end, and
    // the comment line is not a section.
    ini->ReadSections(list);
    EXPECT_EQ(linesOf(list), (QStringList{"S", "Other", "L"}));

    // A true bool is stored as the text "1".
    ini->WriteBool(QStringLiteral("S"), QStringLiteral("B"), true);
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("B"), QString()), QStringLiteral("1"));
    ini->WriteString(QStringLiteral("S"), QStringLiteral("Five"), QStringLiteral("5"));
    // Any nonzero number reads as true, as "5" does here; a missing ident gives the default.
    EXPECT_TRUE(ini->ReadBool(QStringLiteral("S"), QStringLiteral("Five"), false));
    EXPECT_FALSE(ini->ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), false));
    // Ident lookup also ignores case: "s" and "FIVE" find S and Five.
    EXPECT_TRUE(ini->ValueExists(QStringLiteral("s"), QStringLiteral("FIVE")));
    ini->DeleteKey(QStringLiteral("S"), QStringLiteral("Five"));
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("S"), QStringLiteral("Five")));
    EXPECT_TRUE(ini->SectionExists(QStringLiteral("Other")));
    ini->EraseSection(QStringLiteral("Other"));
    EXPECT_FALSE(ini->SectionExists(QStringLiteral("Other")));
    // FileName returns the path exactly as it was given to Open.
    EXPECT_EQ(ini->FileName(), path);
}

TEST_P(IniBothKinds, OnlyTheDiskFileWritesThrough) {
    ASSERT_TRUE(writeFile(path, "[S]\nk=old\n"));
    auto ini = open();
    ini->WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("new"));
    const QByteArray onDisk = readFile(path);
    // After the same write, the memory kind leaves the file as it was and only the disk kind has
    // rewritten it.
    EXPECT_EQ(onDisk, GetParam() == Kind::Memory ? QByteArray("[S]\nk=old\n") : QByteArray("[S]\nk=new\n"));

    // A change made behind the object's back: the disk file sees it at once.
    ASSERT_TRUE(writeFile(path, "[S]\nk=outside\n"));
    // The memory kind answers from its loaded copy and misses the outside edit; the disk kind
    // reads the file again for each read.
    const QString expected = GetParam() == Kind::Memory ? QStringLiteral("new") : QStringLiteral("outside");
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), expected);
}

TEST_P(IniBothKinds, StreamsCarryTheWholeFile) {
    ASSERT_TRUE(writeFile(path, "; note\n[A]\nk=v\n"));
    auto ini = open();
    mb::TMemoryStream stream;
    // The saved stream carries the whole content, comment line included, with the file's LF line
    // ends.
    ini->SaveIniFileToStream(stream);
    EXPECT_EQ(stream.bytes(), QByteArray("; note\n[A]\nk=v\n"));

    stream.Clear();
    stream.WriteBytes("[B]\r\nn=1\r\n");
    // WriteBytes leaves the position at the end; rewinding lets the load see the bytes just
    // written.
    stream.SetPosition(0);
    // Loading replaces the whole content, so section A is gone; for the disk kind the file is
    // rewritten too, with its own LF ends rather than the stream's CRLF.
    ini->LoadIniFileFromStream(stream);
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("B"), QStringLiteral("n"), 0), 1);
    EXPECT_FALSE(ini->SectionExists(QStringLiteral("A")));
    if (GetParam() == Kind::Disk) {
        EXPECT_EQ(readFile(path), QByteArray("[B]\nn=1\n"));
    }

    // A lone CR belongs to its line in a stream as it does in the file.
    ASSERT_TRUE(writeFile(path, "[C]\nk=a\rb\nn=2\n"));
    auto withCr = open();
    stream.Clear();
    withCr->SaveIniFileToStream(stream);
    stream.SetPosition(0);
    withCr->LoadIniFileFromStream(stream);
    EXPECT_EQ(withCr->ReadString(QStringLiteral("C"), QStringLiteral("k"), QString()), QStringLiteral("a\rb"));
    EXPECT_EQ(withCr->ReadInteger(QStringLiteral("C"), QStringLiteral("n"), 0), 2);
    EXPECT_FALSE(withCr->SectionExists(QStringLiteral("b")));
}

TEST_P(IniBothKinds, BinaryEntriesAreUpperCaseHexPairs) {
    auto ini = open();
    mb::TMemoryStream source;
    source.WriteBytes(QByteArray("\x00\x7F\xAB\xFF", 4));
    // Of the four bytes, only the last three are written, as upper-case hex pairs "7FABFF".
    source.SetPosition(1); // from the position to the end
    ini->WriteBinaryStream(QStringLiteral("S"), QStringLiteral("bin"), source);
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("bin"), QString()),
              QStringLiteral("7FABFF"));

    // Lower-case hex is accepted; "41G242" reads 41, then stops at "G2"; the odd trailing digit of
    // "414" is dropped; an empty text gives no bytes.
    struct Case {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"7FABFF", QByteArray("\x7F\xAB\xFF", 3)},
        {"7fab", QByteArray("\x7F\xAB", 2)},
        {"41G242", QByteArray("A", 1)}, // stops at the first pair that is not hex
        {"414", QByteArray("A", 1)},
        {"", QByteArray()},
    };
    for (const Case& c : cases) {
        ini->WriteString(QStringLiteral("S"), QStringLiteral("b"), QString::fromLatin1(c.text));
        mb::TMemoryStream target;
        // The target already holds "xy" with its position at the end; the return value is the
        // count of bytes read into it.
        target.WriteBytes("xy");
        EXPECT_EQ(ini->ReadBinaryStream(QStringLiteral("S"), QStringLiteral("b"), target), c.bytes.size())
            << c.text;
        EXPECT_EQ(target.bytes(), QByteArray("xy") + c.bytes) << c.text; // written at the position
    }
}

// The mends: writes that would change the file's shape are refused and leave
// it whole; erasing a section removes its duplicates too.
TEST_P(IniBothKinds, WritesThatWouldChangeTheShapeAreRefused) {
    const QByteArray original = "[S]\nk=v\n";
    ASSERT_TRUE(writeFile(path, original));
    auto ini = open();
    // Each case would break a line or its ini meaning; shown is the offending part that the
    // message names: the value, the ident or the section.
    struct Case {
        QString section, ident, value, shown;
    } cases[] = {
        {"S", "k", "two\nlines", "two\nlines"},
        {"S", "a=b", "v", "a=b"},
        {"S", ";c", "v", ";c"},
        {"S", "[X]", "v", "[X]"},
        {"S", "", "v", ""},
        {"S]x", "k", "v", "S]x"},
        {"", "k", "v", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised([&] { ini->WriteString(c.section, c.ident, c.value); }),
                  QStringLiteral("EIniFileException: Invalid ini entry: ") + c.shown)
            << c.section.toStdString() << "/" << c.ident.toStdString();
    // One item holds a lone CR. The whole write is refused before section S is cleared, so k and
    // the file are still intact afterwards.
    TStringList bad;
    bad.setLines({QStringLiteral("fine"), QStringLiteral("not\rfine")});
    EXPECT_TRUE(
        raised([&] { ini->WriteTStrings(QStringLiteral("S"), bad, true); }).startsWith("EIniFileException"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    EXPECT_EQ(readFile(path), original);
}

TEST_P(IniBothKinds, ErasingASectionRemovesItsDuplicates) {
    // Section l is a case-insensitive duplicate of L, placed after M, with a stale Items2.
    ASSERT_TRUE(writeFile(path, "[L]\nItems0=old\nItems1=stale\nCount=2\n[M]\nk=v\n[l]\nItems2=ghost\n"));
    auto ini = open();
    TStringList list;
    list.setLines({QStringLiteral("new")});
    // Clearing L for the write removes both L and l, so Items1 and Items2 are gone. The new L is
    // added after M, which gives the order M, L.
    ini->WriteTStrings(QStringLiteral("L"), list, true);
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("L"), QStringLiteral("Items2")));
    EXPECT_EQ(ini->ReadString(QStringLiteral("L"), QStringLiteral("Items1"), QStringLiteral("-")),
              QStringLiteral("-"));
    ini->ReadSections(list);
    EXPECT_EQ(linesOf(list), (QStringList{"M", "L"}));
}

// The name generator labels the two instances TMemIniFile and TIniFile instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Ini, IniBothKinds, ::testing::Values(Kind::Memory, Kind::Disk),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Memory ? std::string("TMemIniFile")
                                                               : std::string("TIniFile");
                         });

// Floats, dates and times go through the locale's conversions and come back
// whole; a text that does not convert reads as the default.
TEST(IniTypedValues, RoundTripUnderTwoLocales) {
    // Each entry pairs a format setting with the texts expected for 1.5 and for the date
    // 2024-03-04.
    struct Locale {
        mb::FormatSettings fs;
        const char* float_;
        const char* date;
    } locales[] = {
        {mb::FormatSettings::english(), "1.5", "03/04/2024"},
        {commaSettings(), "1,5", "04.03.2024"},
    };
    // day is a whole-day value and time a fraction of a day; their sum is a full date-time.
    const double day = *mb::encodeDate(2024, 3, 4);
    const double time = *mb::encodeTime(13, 45, 30, 0);
    for (const Locale& l : locales) {
        // The settings are global and the object is created after them; they are reset once after
        // the loop, and a failed EXPECT does not stop the loop before that reset.
        mb::setFormatSettings(l.fs);
        mb::TMemIniFile ini;
        ini.WriteFloat(QStringLiteral("T"), QStringLiteral("f"), 1.5);
        EXPECT_EQ(ini.ReadString(QStringLiteral("T"), QStringLiteral("f"), QString()),
                  QLatin1String(l.float_));
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("T"), QStringLiteral("f"), 0), 1.5);
        // This value reads back exactly, so the written text keeps every digit the double needs.
        ini.WriteFloat(QStringLiteral("T"), QStringLiteral("tiny"), -2.5e-7);
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("T"), QStringLiteral("tiny"), 0), -2.5e-7);
        // WriteDate keeps only the date: the text is the date alone and reads back as day exactly.
        ini.WriteDate(QStringLiteral("T"), QStringLiteral("d"), day + time);
        EXPECT_EQ(ini.ReadString(QStringLiteral("T"), QStringLiteral("d"), QString()), QLatin1String(l.date));
        EXPECT_EQ(ini.ReadDate(QStringLiteral("T"), QStringLiteral("d"), 0), day);
        ini.WriteTime(QStringLiteral("T"), QStringLiteral("t"), day + time);
        // Time and date-time are compared within 1e-9 because a fraction of a day need not survive
        // the text round trip bit for bit.
        EXPECT_NEAR(ini.ReadTime(QStringLiteral("T"), QStringLiteral("t"), 0), time, 1e-9);
        ini.WriteDateTime(QStringLiteral("T"), QStringLiteral("dt"), day + time);
        EXPECT_NEAR(ini.ReadDateTime(QStringLiteral("T"), QStringLiteral("dt"), 0), day + time, 1e-9);

        // "12abc" only starts like a number, so every typed read returns its default instead of a
        // partial 12.
        ini.WriteString(QStringLiteral("T"), QStringLiteral("junk"), QStringLiteral("12abc"));
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("T"), QStringLiteral("junk"), 7.25), 7.25);
        EXPECT_EQ(ini.ReadDate(QStringLiteral("T"), QStringLiteral("junk"), 3), 3);
        EXPECT_EQ(ini.ReadTime(QStringLiteral("T"), QStringLiteral("junk"), 0.5), 0.5);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("junk"), 9), 9);
    }
    mb::resetFormatSettings();
}

TEST(IniStorage, APlainCustomIniFileHasNone) {
    // The base class has no storage: reads give defaults and report nothing present, and writes or
    // erases raise EAbstractError.
    TCustomIniFile plain;
    plain.Open(QStringLiteral("whatever.ini"));
    EXPECT_EQ(plain.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(plain.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 4), 4);
    EXPECT_FALSE(plain.SectionExists(QStringLiteral("S")));
    EXPECT_EQ(raised([&] { plain.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 1); }),
              QStringLiteral("EAbstractError: Abstract error"));
    EXPECT_EQ(raised([&] { plain.EraseSection(QStringLiteral("S")); }),
              QStringLiteral("EAbstractError: Abstract error"));
}

TEST(IniStorage, MissingUnreadableAndUnwritableFiles) {
    TempDir dir;
    // Missing: empty, for reading.
    mb::TMemIniFile mem;
    // A missing file opens as empty; neither class raises.
    mem.Open(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(mem.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    mb::TIniFile disk;
    disk.Open(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(disk.SectionExists(QStringLiteral("S")));

    // A folder that does not exist: the write fails with the name as given.
    mb::TIniFile nowhere;
    // The relative name points into folders that do not exist, and the message repeats it
    // unchanged.
    nowhere.Open(QStringLiteral("no/such/folder/x.ini"));
    EXPECT_EQ(
        raised([&] { nowhere.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")); }),
        QStringLiteral("EIniFileException: Unable to write to no/such/folder/x.ini"));

    // Something that exists but cannot be read as a file: both classes raise.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    // A folder named like an ini file: the memory class raises at Open, where it loads. The disk
    // class raises only on a read or a write, and the folder stays a folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    mb::TMemIniFile memFolder;
    EXPECT_TRUE(raised([&] { memFolder.Open(folder); }).startsWith("EFOpenError"));
    mb::TIniFile diskFolder;
    diskFolder.Open(folder);
    EXPECT_TRUE(raised([&] { diskFolder.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()); })
                    .startsWith("EFOpenError"));
    EXPECT_TRUE(raised([&] { diskFolder.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString()); })
                    .startsWith("EFOpenError"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file the account may not read. Root reads every file: run as root,
    // the tries go to a child process that has become another account, which
    // owns the folder and the file.
    const QString locked = dir.filePath(QStringLiteral("locked.ini"));
    const QByteArray lockedName = QFile::encodeName(locked);
    ASSERT_TRUE(writeFile(locked, "[S]\nk=v\n"));
    // Mode 0200 lets the owner write but not read; even the disk write then fails with
    // EFOpenError, which also shows it reads the file before writing.
    ASSERT_EQ(::chmod(lockedName.constData(), 0200), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kNobodyUid, kNobodyGid), 0);
        ASSERT_EQ(::chown(lockedName.constData(), kNobodyUid, kNobodyGid), 0);
    }
    // Both outcomes are joined into one byte string split by a newline, so a child process can
    // report them as a single result.
    const auto tryLocked = [&] {
        mb::TMemIniFile memLocked;
        const QString opened = raised([&] { memLocked.Open(locked); });
        mb::TIniFile diskLocked;
        diskLocked.Open(locked);
        const QString written = raised([&] {
            diskLocked.WriteString(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("1"));
        });
        return (opened + u'\n' + written).toUtf8();
    };
    // As root the tries run in a child process, and an empty optional means it reported nothing;
    // otherwise they run here directly.
    const std::optional<QByteArray> seen = root ? runAsNobody(tryLocked) : std::optional(tryLocked());
    ASSERT_TRUE(seen.has_value()) << "the child process did not report";
    const QList<QByteArray> messages = seen->split('\n');
    ASSERT_EQ(messages.size(), 2) << seen->constData();
    EXPECT_TRUE(messages[0].startsWith("EFOpenError")) << messages[0].constData();
    EXPECT_TRUE(messages[1].startsWith("EFOpenError")) << messages[1].constData();
    // Read permission is restored so the content can be checked after the refused write.
    ASSERT_EQ(::chmod(lockedName.constData(), 0600), 0);
    EXPECT_EQ(readFile(locked), QByteArray("[S]\nk=v\n")); // left whole
}

// Every write of the disk file keeps its byte-order mark, its line ends and
// the bytes that are not UTF-8, also where the script reads and writes them;
// a copy through a stream keeps the mark.
TEST(IniStorage, TheDiskFileKeepsItsShapeAndItsBytes) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("shape.ini"));
    const QByteArray mark = "\xEF\xBB\xBF";
    // The file has the mark, a comment byte that is not UTF-8, CRLF ends and a blank line between
    // sections; each write must keep all of these.
    ASSERT_TRUE(writeFile(path, mark + "; caf\xE9\r\n[S]\r\nname=cr\xE8me\r\n\r\n[T]\r\nx=1\r\n"));
    mb::TIniFile ini;
    ini.Open(path);
    const QString name = ini.ReadString(QStringLiteral("S"), QStringLiteral("name"), QString());
    // The byte E8 cannot be decoded, so it comes back as the single code unit 0xDCE8; writing that
    // string back restores the byte, as the first step shows.
    EXPECT_EQ(name, QStringLiteral("cr") + QChar(0xDCE8) + QStringLiteral("me"));

    // The steps run in order on one file, and each after is the complete expected file once its
    // step and all earlier ones have run.
    struct Step {
        const char* what;
        std::function<void()> act;
        QByteArray after;
    } steps[] = {
        {"a new key", [&] { ini.WriteString(QStringLiteral("S"), QStringLiteral("copy"), name); },
         mark + "; caf\xE9\r\n[S]\r\nname=cr\xE8me\r\ncopy=cr\xE8me\r\n\r\n[T]\r\nx=1\r\n"},
        {"a deleted key", [&] { ini.DeleteKey(QStringLiteral("T"), QStringLiteral("x")); },
         mark + "; caf\xE9\r\n[S]\r\nname=cr\xE8me\r\ncopy=cr\xE8me\r\n\r\n[T]\r\n"},
        {"an erased section", [&] { ini.EraseSection(QStringLiteral("S")); }, mark + "; caf\xE9\r\n[T]\r\n"},
        {"a typed value", [&] { ini.WriteInteger(QStringLiteral("T"), QStringLiteral("n"), 7); },
         mark + "; caf\xE9\r\n[T]\r\nn=7\r\n"},
        {"a whole new file from a stream",
         [&] {
             mb::TMemoryStream stream;
             stream.WriteBytes("[B]\nv=\xFF\n");
             stream.SetPosition(0);
             ini.LoadIniFileFromStream(stream);
         },
         mark + "[B]\r\nv=\xFF\r\n"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(readFile(path), step.after) << step.what;
    }
    mb::TMemoryStream out;
    ini.SaveIniFileToStream(out);
    EXPECT_EQ(out.bytes(), mark + "[B]\nv=\xFF\n"); // the file's mark, the string list's line ends
}

// Two different bytes that are not UTF-8 must read as two different strings, and writing one back
// must restore its own byte.
TEST(IniStorage, TheMemoryFileKeepsTheBytesThatAreNotUtf8) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("latin1.ini"));
    ASSERT_TRUE(writeFile(path, "[S]\nacute=\xE9\ngrave=\xE8\n"));
    mb::TMemIniFile ini;
    ini.Open(path);
    const QString acute = ini.ReadString(QStringLiteral("S"), QStringLiteral("acute"), QString());
    EXPECT_NE(acute, ini.ReadString(QStringLiteral("S"), QStringLiteral("grave"), QString()));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("again"), acute);
    mb::TMemoryStream out;
    ini.SaveIniFileToStream(out);
    EXPECT_EQ(out.bytes(), QByteArray("[S]\nacute=\xE9\ngrave=\xE8\nagain=\xE9\n"));
}

// A file read as bytes (a Latin-1 "ÿþ", 13 bytes: no UTF-16) is never written
// so that it would read as UTF-16 next time: the write that makes its length
// even is refused and the file, or the stream, stays as it was.
TEST(IniStorage, BytesThatWouldReadAsUtf16AreNotWritten) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("bytes.ini"));
    // Counted: FF FE, CRLF, "[a]", CRLF and "N=vv" make 13 bytes, with no line end after the last
    // line.
    const QByteArray bytes = "\xFF\xFE\r\n[a]\r\nN=vv";
    const QString why = QStringLiteral("The text would not read back as written: its bytes would start with "
                                       "FF FE, a UTF-16 byte-order mark.");
    ASSERT_TRUE(writeFile(path, bytes));

    mb::TIniFile disk;
    disk.Open(path);
    // The new key adds CRLF and "M=x", 5 bytes, which makes 18, an even length, so the write is
    // refused.
    EXPECT_EQ(
        raised([&] { disk.WriteString(QStringLiteral("a"), QStringLiteral("M"), QStringLiteral("x")); }),
        QStringLiteral("EIniFileException: Unable to write to %1. ").arg(path) + why);
    EXPECT_EQ(readFile(path), bytes);
    // "M=xy" adds 6 bytes, which makes 19, an odd length, so it is written after the last line and
    // both keys read back.
    disk.WriteString(QStringLiteral("a"), QStringLiteral("M"), QStringLiteral("xy"));
    EXPECT_EQ(readFile(path), bytes + "\r\nM=xy");
    EXPECT_EQ(disk.ReadString(QStringLiteral("a"), QStringLiteral("N"), QString()), QStringLiteral("vv"));
    EXPECT_EQ(disk.ReadString(QStringLiteral("a"), QStringLiteral("M"), QString()), QStringLiteral("xy"));

    // The stream holds the lines each ended by LF: 16 bytes with M=x.
    ASSERT_TRUE(writeFile(path, bytes));
    mb::TMemIniFile memory;
    memory.Open(path);
    memory.WriteString(QStringLiteral("a"), QStringLiteral("M"), QStringLiteral("x"));
    mb::TMemoryStream stream;
    stream.WriteBytes("kept");
    // The refused save writes nothing, so the stream still holds only its earlier "kept".
    EXPECT_EQ(raised([&] { memory.SaveIniFileToStream(stream); }), QStringLiteral("EWriteError: ") + why);
    EXPECT_EQ(stream.bytes(), QByteArray("kept"));
    // With "M=xy" the LF-ended content is 17 bytes, so the save goes through and a fresh object
    // loads both keys from it.
    memory.WriteString(QStringLiteral("a"), QStringLiteral("M"), QStringLiteral("xy"));
    stream.Clear();
    memory.SaveIniFileToStream(stream);
    stream.SetPosition(0);
    mb::TMemIniFile copy;
    copy.Open(QString());
    copy.LoadIniFileFromStream(stream);
    EXPECT_EQ(copy.ReadString(QStringLiteral("a"), QStringLiteral("N"), QString()), QStringLiteral("vv"));
    EXPECT_EQ(copy.ReadString(QStringLiteral("a"), QStringLiteral("M"), QString()), QStringLiteral("xy"));
}

TEST(IniStorage, RelativeNamesAreTakenFromTheCurrentFolder) {
    TempDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    mb::TIniFile ini;
    // The relative name is resolved against the current folder at Open; the folder is changed back
    // before the write, and the file still lands in dir.
    ini.Open(QStringLiteral("rel.ini"));
    QDir::setCurrent(before);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("rel.ini"))), QByteArray("[S]\nk=v\n"));
    // FileName keeps the name as given, not the resolved path.
    EXPECT_EQ(ini.FileName(), QStringLiteral("rel.ini"));
}

// The module's registrations as scripts reach them.
TEST(IniModule, MembersAreFoundThroughTheRegisteringClasses) {
    // ScriptClasses creates objects by class name and calls members by the class that registers
    // them, as a script would.
    ScriptClasses s;
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("m.ini"));
    // TIniFile has no constructor of its own: TCustomIniFile's builds it.
    Variant disk = s.create("TIniFile", {Variant(path)});
    ASSERT_TRUE(disk.isHandle());
    // ClassName is found through the TObject registration but reports the concrete class.
    EXPECT_EQ(s.call(disk, "TObject", "ClassName").toString(), QStringLiteral("TIniFile"));
    s.call(disk, "TIniFile", "WriteString",
           {Variant(QStringLiteral("S")), Variant(QStringLiteral("k")), Variant(QStringLiteral("v"))});
    s.call(disk, "TIniFile", "WriteInteger",
           {Variant(QStringLiteral("S")), Variant(QStringLiteral("n")), Variant(42)});
    EXPECT_EQ(s.call(disk, "TIniFile", "ReadInteger",
                     {Variant(QStringLiteral("S")), Variant(QStringLiteral("n")), Variant(0)})
                  .toInt32(),
              42);
    EXPECT_EQ(s.call(disk, "TIniFile", "FileName").toString(), path);
    // Each script-side write reaches the file at once, in call order.
    EXPECT_EQ(readFile(path), QByteArray("[S]\nk=v\nn=42\n"));

    // The memory object opened on the same path loads what the disk object has just written.
    Variant mem = s.create("TMemIniFile", {Variant(path)});
    EXPECT_EQ(s.call(mem, "TMemIniFile", "ReadString",
                     {Variant(QStringLiteral("S")), Variant(QStringLiteral("k")), Variant(QString())})
                  .toString(),
              QStringLiteral("v"));
    // Members of the in-memory file only.
    Variant list = s.create("TStringList");
    s.call(mem, "TMemIniFile", "GetStrings", {list});
    // The list holds the file's three lines: the section header and the two keys.
    EXPECT_EQ(s.call(list, "TStrings", "Count").toInt32(), 3);
    // GetStrings is registered only for TMemIniFile; looking it up on TIniFile's class finds
    // nothing.
    EXPECT_EQ(
        mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TIniFile"))->Find(QStringLiteral("GetStrings")),
        nullptr);
    // A missing stream does nothing.
    s.call(mem, "TMemIniFile", "SaveIniFileToStream", {Variant(0)});
    // Each created object is freed through the TObject registration.
    for (Variant* o : {&disk, &mem, &list})
        s.call(*o, "TObject", "Free");
}

TEST(IniModule, ComesSecondInTheModuleList) {
    // The module list is ordered, and the ini registrations come between the system functions and
    // the classes.
    const mb::ScriptModuleList& modules = mb::ScriptRTTIModules();
    ASSERT_GE(modules.size(), 3u);
    EXPECT_EQ(modules[0].name, QStringLiteral("TfsSysFunctions"));
    EXPECT_EQ(modules[1].name, QStringLiteral("TfsIniRTTI"));
    EXPECT_EQ(modules[2].name, QStringLiteral("TfsClassesRTTI"));
}

} // namespace
