/*
 * Tests IniFile, an INI document kept as text in memory. The tests cover how it finds sections and
 * keys, how it parses integers and booleans, and how writes edit single lines while every other
 * line stays. They also check that names or values that would corrupt the text are refused, and
 * that files load and save with their encoding, leading mark and line ends intact. Most tests
 * build a document from text and compare readString results or the whole text() after writes. File
 * tests go through a temporary folder and compare raw bytes, and two tests scale to thousands of
 * sections or keys so lookups are checked after many edits.
 */
#include "shared/ini/IniFile.h"
#include "shared/text/LosslessUtf8.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using mb::IniFile;
using mb::decodeUtf8;

namespace {

// The literal is read as UTF-8 and given to setText, so the document starts with exactly these
// lines.
IniFile fromText(const char* text) {
    IniFile ini;
    ini.setText(QString::fromUtf8(text));
    return ini;
}

} // namespace

TEST(IniFile, ReadsTheWayWindowsDoes) {
    const IniFile ini = fromText("; comment=not a key\n"
                                 "orphan=before any section\n"
                                 "[Main]\n"
                                 "  Left = 12  \n"
                                 "Quoted=\"  padded  \"\n"
                                 "Single='x'\n"
                                 "Half=\"x\n"
                                 "Empty=\n"
                                 "NoEquals\n"
                                 "Dup=first\n"
                                 "dup=second\n"
                                 "Eq=a=b\n"
                                 "[ main ]\n"
                                 "Left=99\n"
                                 "Later=only in the second\n"
                                 "[Other]\r\n"
                                 "Key=crlf\r\n");
    // Each case reads with "<default>" as the fallback, so getting that value back shows the entry
    // was not found.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Main", "Left", "12"},            // blanks around names and values are ignored
        {"MAIN", "left", "12"},            // names match without regard to case
        {"Main", "Quoted", "  padded  "},  // one pair of quotes is removed, what is inside stays
        {"Main", "Single", "x"},           // single quotes as well
        {"Main", "Half", "\"x"},           // an unmatched quote stays
        {"Main", "Empty", ""},             //
        {"Main", "NoEquals", "<default>"}, // a line without "=" is no entry
        {"Main", "Dup", "first"},          // the first of duplicate keys wins
        {"Main", "Eq", "a=b"},             // the value runs from the first "="
        {"Main", "Later", "<default>"},    // only the first of duplicate sections is searched
        {"Other", "Key", "crlf"},          // CR LF line ends
        {"Main", "orphan", "<default>"},   // entries before the first section belong to none
        {"Main", "; comment", "<default>"},
        {"Missing", "Left", "<default>"},
    };
    // The streamed section and key name the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST(IniFile, ReadsIntegersAndBooleans) {
    // Decimal with a sign, and hex with either a 0x or $ prefix, are accepted: "0x1F" gives 31 and
    // "$ff" gives 255. Trailing junk, fractions, a lone sign, an empty value and 4294967296, which
    // is past the int range, all give the default -1, while 2147483647 is the largest accepted.
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"0x1F", 31},
        {"$ff", 255},
        {"abc", -1},
        {"12abc", -1},
        {"", -1},
        {"4294967296", -1},
        {"1.5", -1},
        {"-", -1},
        {"0", 0},
        {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QString::fromUtf8(c.value).trimmed());
        EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), -1), c.expected) << c.value;
    }
    // readBool goes through the integer reading: 5 is true, 0 is false, and "true" is no number,
    // so the default is returned either way.
    const IniFile ini = fromText("[S]\nyes=5\nno=0\nword=true\n");
    EXPECT_TRUE(ini.readBool("S", "yes", false));
    EXPECT_FALSE(ini.readBool("S", "no", true));
    EXPECT_TRUE(ini.readBool("S", "word", true)); // not a number: the default
    EXPECT_FALSE(ini.readBool("S", "word", false));
    EXPECT_TRUE(ini.readBool("S", "absent", true));
}

TEST(IniFile, WritingKeepsEverythingElse) {
    IniFile ini = fromText("; settings\n"
                           "[Main]\n"
                           "Left=1 ; stays\n"
                           "Top=2\n"
                           "\n"
                           "; about the next section\n"
                           "[Next]\n"
                           "A=1\n");
    ini.writeInteger("main", "LEFT", 10); // the existing line keeps its key's spelling
    // A new key goes after the section's last entry, before the blank line and the comment that
    // lead into the next section.
    ini.writeString("Main", "Width", "300");
    // An unknown section is appended at the end of the text.
    ini.writeString("New", "Key", "v");
    // Left's inline "; stays" is dropped: a replaced entry's line is rewritten whole.
    EXPECT_EQ(ini.text(), QStringLiteral("; settings\n"
                                         "[Main]\n"
                                         "Left=10\n"
                                         "Top=2\n"
                                         "Width=300\n"
                                         "\n"
                                         "; about the next section\n"
                                         "[Next]\n"
                                         "A=1\n"
                                         "[New]\n"
                                         "Key=v\n"));
    // Deletion ignores case, so the second attempt finds nothing and returns false.
    EXPECT_TRUE(ini.deleteKey("MAIN", "top"));
    EXPECT_FALSE(ini.deleteKey("Main", "Top"));
    EXPECT_FALSE(ini.valueExists("Main", "Top"));
    // Erasing removes the header and every line of the section, which leaves just Main and New.
    ini.eraseSection("next");
    EXPECT_EQ(ini.sections(), (QStringList{"Main", "New"}));
    EXPECT_EQ(ini.keys("Main"), (QStringList{"Left", "Width"}));
    EXPECT_EQ(ini.sectionValues("Main"), (QStringList{"Left=10", "Width=300"}));
}

TEST(IniFile, ValuesSurviveTheRoundTrip) {
    // Reading trims blanks and drops one pair of quotes, so values with edge blanks, quotes, "=",
    // ";", non-ASCII text or nothing at all only come back whole if writing protects them.
    const QString values[] = {
        QStringLiteral("plain"),      QStringLiteral("  leading and trailing  "),
        QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
        QStringLiteral("a=b;c"),      QStringLiteral("; not a comment"),
        QStringLiteral("Grüße/名前"), QString(),
    };
    IniFile ini;
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
        ini.writeString("S", QStringLiteral("K%1").arg(i), values[i]);
    IniFile again;
    // Re-parsing the written text rather than reading the same object checks what actually reached
    // the text.
    again.setText(ini.text());
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
        EXPECT_EQ(again.readString("S", QStringLiteral("K%1").arg(i), "<none>"), values[i]) << i;
}

TEST(IniFile, RefusesWritesThatWouldBreakTheFile) {
    IniFile ini;
    // Line breaks in values, "=" or a leading "[" in keys, empty names, and line breaks in section
    // names would all change how the text parses.
    EXPECT_THROW(ini.writeString("S", "K", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "K", "cr\r"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("", "K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S\n[X]", "K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "[X]", "v"), std::invalid_argument);
    // A refused write throws before changing anything.
    EXPECT_TRUE(ini.text().isEmpty());
}

TEST(IniFile, SectionExistsNeedsAnEntry) {
    // A section whose only lines are comments is not counted as existing.
    const IniFile ini = fromText("[Empty]\n; only a comment\n[Full]\nk=v\n");
    EXPECT_FALSE(ini.sectionExists("Empty"));
    EXPECT_TRUE(ini.sectionExists("full"));
    EXPECT_FALSE(ini.sectionExists("Missing"));
}

TEST(IniFile, LoadsAndSavesFiles) {
    mbtest::TempDir dir;
    IniFile ini;
    // A file that does not exist loads as an empty document and counts as success.
    EXPECT_TRUE(ini.load(dir.filePath("missing.ini")));
    EXPECT_TRUE(ini.text().isEmpty());

    // The file starts with a leading mark and uses CR LF. After the save, both are kept and the
    // added line gets CR LF as well.
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("bom.ini"), "\xEF\xBB\xBF[Main]\r\nName=W\xC3\xA4rme\r\n"));
    ASSERT_TRUE(ini.load(dir.filePath("bom.ini")));
    EXPECT_EQ(ini.readString("Main", "Name"), QStringLiteral("Wärme"));
    ini.writeString("Main", "Other", "x");
    ASSERT_TRUE(ini.save(dir.filePath("bom.ini")));
    EXPECT_EQ(mbtest::readFile(dir.filePath("bom.ini")),
              QByteArray("\xEF\xBB\xBF[Main]\r\nName=W\xC3\xA4rme\r\nOther=x\r\n"));

    QString error;
    // On failure the optional error string is filled in.
    EXPECT_FALSE(ini.save(dir.filePath("no/such/folder/x.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.load(dir.path(), &error)); // a folder cannot be read as a file
}

TEST(IniFile, AWriteKeepsTheFilesShape) {
    // The UTF-16 cases give explicit lengths, 12 and 22, because their bytes include zeros that
    // would end a plain string literal early. An empty file gets plain LF line ends.
    struct Case {
        const char* what;
        QByteArray before;
        const char* section;
        const char* key;
        QByteArray after;
    } cases[] = {
        {"mark and CR LF", "\xEF\xBB\xBF[Main]\r\nName=x\r\n", "Main", "Other",
         "\xEF\xBB\xBF[Main]\r\nName=x\r\nOther=v\r\n"},
        {"a new section in a CR LF file", "[A]\r\nk=1\r\n", "B", "k", "[A]\r\nk=1\r\n[B]\r\nk=v\r\n"},
        {"no line end after the last line", "[Main]\nName=x", "Main", "Other", "[Main]\nName=x\nOther=v"},
        {"no line end after the last line, CR LF", "[Main]\r\nName=x", "New", "k",
         "[Main]\r\nName=x\r\n[New]\r\nk=v"},
        {"mixed line ends: each line keeps its own, a new one ends as the first",
         "[A]\nk=1\r\n\r\n[B]\nz=1\n", "A", "n", "[A]\nk=1\r\nn=v\n\r\n[B]\nz=1\n"},
        {"a replaced entry keeps its line end", "[A]\r\nk=1\nz=2\r\n", "a", "K", "[A]\r\nk=v\nz=2\r\n"},
        {"bytes that are not UTF-8", "[A]\r\nname=caf\xE9 \xFF\xFE\r\n; cr\xE8me\r\n", "A", "x",
         "[A]\r\nname=caf\xE9 \xFF\xFE\r\nx=v\r\n; cr\xE8me\r\n"},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0", 12), "A", "k",
         QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22)},
        {"an empty file", "", "S", "k", "[S]\nk=v\n"},
    };
    mbtest::TempDir dir;
    const QString path = dir.filePath("shape.ini");
    // Every case reuses the same path, and writeFile replaces its contents each time.
    for (const Case& c : cases) {
        ASSERT_TRUE(mbtest::writeFile(path, c.before));
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        // Unchanged, the document is the file it was.
        EXPECT_EQ(ini.bytes(), c.before) << c.what;
        // The write uses the section and key spelling the case gives; the "a"/"K" case shows that
        // an existing entry keeps its own spelling.
        ini.writeString(c.section, c.key, "v");
        ASSERT_TRUE(ini.save(path));
        EXPECT_EQ(mbtest::readFile(path), c.after) << c.what;
    }
}

TEST(IniFile, BytesThatAreNotUtf8AreValuesOfTheirOwn) {
    IniFile ini;
    mbtest::TempDir dir;
    ASSERT_TRUE(mbtest::writeFile(dir.filePath("latin1.ini"), "[S]\nacute=\xE9\ngrave=\xE8\n"));
    ASSERT_TRUE(ini.load(dir.filePath("latin1.ini")));
    // Each byte that is not valid UTF-8 decodes to its own character rather than a shared
    // replacement character. That is why the two values differ, and why writing one back saves the
    // original single byte.
    const QString acute = ini.readString("S", "acute");
    EXPECT_NE(acute, ini.readString("S", "grave"));
    EXPECT_NE(acute, QString(QChar::ReplacementCharacter));
    ini.writeString("S", "copy", acute);
    ASSERT_TRUE(ini.save(dir.filePath("latin1.ini")));
    EXPECT_EQ(mbtest::readFile(dir.filePath("latin1.ini")),
              QByteArray("[S]\nacute=\xE9\ngrave=\xE8\ncopy=\xE9\n"));

    // Names that differ only there are two names, with or without regard to case.
    ini.setText(decodeUtf8("[Caf\xE9]\nK\xE9y=1\n[Caf\xE8]\nK\xE8y=2\n"));
    EXPECT_EQ(ini.sections().size(), 2);
    // Changing the case of the ASCII letters still finds the entry, while the undecodable byte has
    // to match exactly: a different byte finds nothing, as the last read shows.
    EXPECT_EQ(ini.readString(decodeUtf8("CAF\xE9"), decodeUtf8("k\xE9Y")), "1");
    EXPECT_EQ(ini.readString(decodeUtf8("caf\xE8"), decodeUtf8("K\xE8y")), "2");
    EXPECT_EQ(ini.readString(decodeUtf8("caf\xE9"), decodeUtf8("K\xE8y"), "none"), "none");
}

TEST(IniFile, DuplicatesAndDeletionsKeepTheIndexRight) {
    IniFile ini = fromText("[S]\n"
                           "Dup=first\n"
                           "a=1\n"
                           "dup=second\n"
                           "; trailing comment\n"
                           "\n"
                           "[s]\n"
                           "later=1\n");
    // Only the first of the duplicate keys is removed, and the lookup ignores case in both section
    // and key.
    EXPECT_TRUE(ini.deleteKey("s", "DUP"));
    EXPECT_EQ(ini.readString("S", "dup"), "second"); // the next duplicate comes to light
    EXPECT_TRUE(ini.deleteKey("S", "dup"));
    EXPECT_FALSE(ini.valueExists("S", "Dup"));
    EXPECT_FALSE(ini.deleteKey("S", "dup"));
    // The last entry is gone: a new one goes after the entry before it.
    ini.writeString("S", "b", "2");
    // With Dup gone, "dup" is a new key and goes after b.
    ini.writeString("S", "dup", "again");
    EXPECT_EQ(ini.text(), QStringLiteral("[S]\na=1\nb=2\ndup=again\n; trailing comment\n\n[s]\nlater=1\n"));
    EXPECT_TRUE(ini.deleteKey("S", "a"));
    EXPECT_TRUE(ini.deleteKey("S", "b"));
    EXPECT_TRUE(ini.deleteKey("S", "dup"));
    // Once its last entry is gone, the section no longer exists even though its header line
    // remains.
    EXPECT_FALSE(ini.sectionExists("S"));
    ini.writeString("S", "first", "1"); // a section without entries takes it at its top
    EXPECT_EQ(ini.text(), QStringLiteral("[S]\nfirst=1\n; trailing comment\n\n[s]\nlater=1\n"));
    // Both the [S] and [s] sections go, along with the comment, the blank line and later=1, so
    // nothing of the text is left.
    ini.eraseSection("S");
    EXPECT_TRUE(ini.text().isEmpty());
    ini.writeString("S", "k", "v");
    // The recreated section is found again regardless of case.
    EXPECT_EQ(ini.readString("s", "K"), "v");
    EXPECT_EQ(ini.sections(), QStringList{"S"});
}

TEST(IniFile, ManySectionsErasedOneByOne) {
    // Sections S0..S999, each followed by a duplicate of the one before it.
    QString text;
    // The result is 1999 sections in the order [S0], [S1], [s0], [S2], [s1] and so on, so each
    // lower-case duplicate follows the next section's header.
    for (int i = 0; i < 1000; ++i) {
        text += QStringLiteral("[S%1]\nk=%1\n").arg(i);
        if (i > 0)
            text += QStringLiteral("[s%1]\nk=dup\nextra=%1\n").arg(i - 1);
    }
    IniFile ini;
    ini.setText(text);
    // 500 erasures of the even sections, each also removing that section's lower-case duplicate.
    for (int i = 0; i < 1000; i += 2)
        ini.eraseSection(QStringLiteral("S%1").arg(i));
    QStringList want;
    for (int i = 1; i < 1000; i += 2)
        want << QStringLiteral("S%1").arg(i);
    EXPECT_EQ(ini.sections(), want);
    // An erased section's duplicate goes with it; the others keep theirs.
    EXPECT_FALSE(ini.text().contains(QStringLiteral("extra=10\n")));
    // The order was [S11], [s10], [S12], [s11]. Erasing S10 and S12 takes out [s10] and [S12], so
    // [s11] now follows [S11] directly.
    EXPECT_TRUE(ini.text().contains(QStringLiteral("[S11]\nk=11\n[s11]\nk=dup\nextra=11\n[S13]")));
    EXPECT_EQ(ini.readString("S11", "k"), "11");
    // A name written again after its erasure is a new section at the end.
    ini.writeString("S0", "k", "again");
    // The tail was [S997], [s997], [S999], then the new [S0]. Erasing S999 leaves [s997] just
    // before [S0].
    ini.eraseSection("S999");
    EXPECT_TRUE(ini.text().endsWith(QStringLiteral("[s997]\nk=dup\nextra=997\n[S0]\nk=again\n")));
    IniFile again;
    again.setText(ini.text());
    // Parsing the edited text from scratch gives the same sections, so the edits left no stale
    // state.
    EXPECT_EQ(again.sections(), ini.sections());
}

TEST(IniFile, ManyKeysInOneSection) {
    IniFile ini;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        ini.writeString("S", QStringLiteral("Key%1").arg(i), QString::number(i * 7));
    // Every 97th key is read back, counting down from the last, in a different case from the one
    // written.
    for (int i = n - 1; i >= 0; i -= 97)
        EXPECT_EQ(ini.readInteger("s", QStringLiteral("KEY%1").arg(i), -1), i * 7);
    const QStringList keys = ini.keys("S");
    ASSERT_EQ(keys.size(), n);
    // keys returns entries in file order, which here is the order written.
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(keys[i], QStringLiteral("Key%1").arg(i)); // in the order written
    IniFile again;
    again.setText(ini.text());
    EXPECT_EQ(again.sectionValues("S"), ini.sectionValues("S"));
}
