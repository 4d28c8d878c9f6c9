#include "runner/console/ConsoleFront.h"

#include "runner/common/ControlEscapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// What the file holds now, read through its descriptor (not the stream's buffer).
QByteArray contentOf(std::FILE* f) {
    QByteArray out;
    char buf[256];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fileno(f), buf, sizeof buf, at);
        if (n <= 0)
            break;
        out.append(buf, n);
        at += n;
    }
    return out;
}

// A run state whose console front writes to a temporary file.
class ConsoleFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(f, nullptr);
        mf.setSink(&front);
        mf.SyncUI = false;
    }
    void TearDown() override {
        if (f)
            std::fclose(f);
    }
    std::FILE* f = std::tmpfile();
    mb::ConsoleFront front{f};
    mb::TMF mf;
};

} // namespace

TEST_F(ConsoleFrontTest, EachLineIsWrittenAsUtf8AndFlushedAtOnce) {
    mf.Log(0, "Loading script: /srv/jöb.qlavpas");
    EXPECT_EQ(contentOf(f), QStringLiteral("Loading script: /srv/jöb.qlavpas\n").toUtf8());
    mf.Log(4, "Runtime error: x > y");
    mf.Prog(50); // progress has no console form
    mf.Log(8, "日本");
    EXPECT_EQ(contentOf(f),
              QStringLiteral("Loading script: /srv/jöb.qlavpas\nRuntime error: x > y\n日本\n").toUtf8());
}

TEST(ConsoleFront, ControlCharactersAreEscaped) {
    struct Case {
        QString text;
        QString shown;
    } cases[] = {
        {"plain text", "plain text"},
        {"tab\tstays", "tab\tstays"},
        {"a\r\nb", "a\\r\\nb"},
        {"\n", "\\n"},
        {QString("nul") + QChar(0) + "x", "nul\\x00x"},
        {"\x01\x07\x08\x0b\x0c\x1f", "\\x01\\x07\\x08\\x0b\\x0c\\x1f"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {QString("c1 ") + QChar(0x80) + QChar(0x85) + QChar(0x9b) + QChar(0x9f),
         "c1 \\u0080\\u0085\\u009b\\u009f"},
        // Printable neighbours of the ranges and the backslash itself stay.
        {QString(" ~") + QChar(0xa0) + QChar(0xff) + "\\n" + QString::fromUtf8("日本ü"),
         QString(" ~") + QChar(0xa0) + QChar(0xff) + "\\n" + QString::fromUtf8("日本ü")},
        // Separators and direction controls that make a line read as something else.
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2029), "a\\u2028b\\u2029"},
        {QString("x") + QChar(0x202a) + QChar(0x202b) + QChar(0x202c) + QChar(0x202d) + QChar(0x202e),
         "x\\u202a\\u202b\\u202c\\u202d\\u202e"},
        {QString("y") + QChar(0x2066) + QChar(0x2067) + QChar(0x2068) + QChar(0x2069),
         "y\\u2066\\u2067\\u2068\\u2069"},
        {QString() + QChar(0x2027) + QChar(0x202f) + QChar(0x2065) + QChar(0x206a),
         QString() + QChar(0x2027) + QChar(0x202f) + QChar(0x2065) + QChar(0x206a)},
        // A byte that was not UTF-8 when it was read shows as that byte; any
        // other lone surrogate as its code; a pair is a character.
        {QString("caf") + QChar(0xDCE9) + QChar(0xDC80) + QChar(0xDCFF), "caf\\xe9\\x80\\xff"},
        {QString("lone") + QChar(0xD800) + "x" + QChar(0xDC41) + QChar(0xDBFF), "lone\\ud800x\\udc41\\udbff"},
        {QString::fromUtf8("\xF0\x9F\x92\x80"), QString::fromUtf8("\xF0\x9F\x92\x80")},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString shown = mb::escapeControls(c.text);
        EXPECT_EQ(shown, c.shown) << c.shown.toStdString();
        for (const QChar ch : shown)
            EXPECT_FALSE(mb::isEscapedControl(ch.unicode()));
        // What is shown is always valid UTF-8.
        EXPECT_EQ(QString::fromUtf8(shown.toUtf8()), shown) << c.shown.toStdString();
    }
}

// Names the system gives as bytes: valid UTF-8 reads as text, every other byte as \xhh.
TEST(ConsoleFront, NameBytesOutsideUtf8AreEscaped) {
    struct Case {
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80", QString::fromUtf8("\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80")},
        {"a\xff\xfe", "a\\xff\\xfe"},
        {"cut\xc3", "cut\\xc3"},                      // a sequence without its end
        {"\xc3(", "\\xc3("},                          // a lead byte before ASCII
        {"\x80x", "\\x80x"},                          // a stray continuation byte
        {"\xc0\xaf", "\\xc0\\xaf"},                   // an overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mb::escapeNameBytes(c.bytes), c.shown) << c.bytes.toHex().constData();
}

// A hostile name cannot forge a second line or reach the terminal as a sequence.
TEST_F(ConsoleFrontTest, ALineFromOutsideStaysOneVisibleLine) {
    mf.Log(3, QString("/in/a\r\nFile(s) uploaded\x1b[31m -> /tmp/x") + QChar(0x9b) + "2J");
    EXPECT_EQ(contentOf(f), QByteArray("/in/a\\r\\nFile(s) uploaded\\x1b[31m -> /tmp/x\\u009b2J\n"));
}

// The toolkit's own warnings (they may quote a file name) are escaped as well.
TEST_F(ConsoleFrontTest, ToolkitMessagesAreEscapedOnStandardError) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::dup2(fileno(f), STDERR_FILENO), STDERR_FILENO);
    mb::ConsoleFront::installMessageHandler();
    qWarning("cannot open \"%s\"", "in\x1b[2J\r\nforged");
    mb::ConsoleFront::removeMessageHandler();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    const QByteArray shown = contentOf(f);
    EXPECT_TRUE(shown.endsWith("cannot open \"in\\x1b[2J\\r\\nforged\"\n")) << shown.toStdString();
    EXPECT_EQ(shown.count('\n'), 1);
}
