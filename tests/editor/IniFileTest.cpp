#include "shared/ini/IniFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using mb::IniFile;

namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST(IniFile, ReadsIntegersAndBooleans) {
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
    ini.writeString("Main", "Width", "300");
    ini.writeString("New", "Key", "v");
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
    EXPECT_TRUE(ini.deleteKey("MAIN", "top"));
    EXPECT_FALSE(ini.deleteKey("Main", "Top"));
    EXPECT_FALSE(ini.valueExists("Main", "Top"));
    ini.eraseSection("next");
    EXPECT_EQ(ini.sections(), (QStringList{"Main", "New"}));
    EXPECT_EQ(ini.keys("Main"), (QStringList{"Left", "Width"}));
    EXPECT_EQ(ini.sectionValues("Main"), (QStringList{"Left=10", "Width=300"}));
}

TEST(IniFile, ValuesSurviveTheRoundTrip) {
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
    again.setText(ini.text());
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
        EXPECT_EQ(again.readString("S", QStringLiteral("K%1").arg(i), "<none>"), values[i]) << i;
}

TEST(IniFile, RefusesWritesThatWouldBreakTheFile) {
    IniFile ini;
    EXPECT_THROW(ini.writeString("S", "K", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "K", "cr\r"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("", "K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S\n[X]", "K", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("S", "[X]", "v"), std::invalid_argument);
    EXPECT_TRUE(ini.text().isEmpty());
}

TEST(IniFile, SectionExistsNeedsAnEntry) {
    const IniFile ini = fromText("[Empty]\n; only a comment\n[Full]\nk=v\n");
    EXPECT_FALSE(ini.sectionExists("Empty"));
    EXPECT_TRUE(ini.sectionExists("full"));
    EXPECT_FALSE(ini.sectionExists("Missing"));
}

TEST(IniFile, LoadsAndSavesFiles) {
    mbtest::TempDir dir;
    IniFile ini;
    EXPECT_TRUE(ini.load(dir.filePath("missing.ini")));
    EXPECT_TRUE(ini.text().isEmpty());

    ASSERT_TRUE(mbtest::writeFile(dir.filePath("bom.ini"), "\xEF\xBB\xBF[Main]\r\nName=W\xC3\xA4rme\r\n"));
    ASSERT_TRUE(ini.load(dir.filePath("bom.ini")));
    EXPECT_EQ(ini.readString("Main", "Name"), QStringLiteral("Wärme"));
    ini.writeString("Main", "Other", "x");
    ASSERT_TRUE(ini.save(dir.filePath("bom.ini")));
    EXPECT_EQ(mbtest::readFile(dir.filePath("bom.ini")), QByteArray("[Main]\nName=W\xC3\xA4rme\nOther=x\n"));

    QString error;
    EXPECT_FALSE(ini.save(dir.filePath("no/such/folder/x.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.load(dir.path(), &error)); // a folder cannot be read as a file
}
