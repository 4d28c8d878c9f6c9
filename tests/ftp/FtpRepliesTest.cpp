// What the FTP connection reads from control replies: features, final
// replies, SIZE and the length a download's opening reply announces.
#include "runner/clients/ftp/FtpReplies.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QList<QByteArray> lines(std::initializer_list<const char*> items) {
    QList<QByteArray> out;
    for (const char* i : items)
        out << QByteArray(i);
    return out;
}

// ftpSizeReply reads the last reply: only a 213 whose text, blanks trimmed, is all digits and fits
// a qint64 gives a size; a sign, a word, an empty text or another code give none.
TEST(FtpReplies, SizeIsAWholeNumberOfAtLeastZero) {
    const struct {
        const char* reply;
        std::optional<qint64> size;
    } cases[] = {
        {"213 123456", 123456},
        {"213 0", 0},
        {"213  42 ", 42},
        // A server that sends a sign or anything but digits gives no size.
        {"213 -5", std::nullopt},
        {"213 +5", std::nullopt},
        {"213 12 bytes", std::nullopt},
        {"213 99999999999999999999", std::nullopt},
        {"213 ", std::nullopt},
        {"550 12", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mb::ftpSizeReply(lines({"200 Type set to I", c.reply})), c.size) << c.reply;
}

// ftpAnnouncedSize finds the 150 or 125 reply among the others and reads the "(N bytes)" in it,
// blanks before N allowed; a sign, letters, no count, a "150-" continuation line or a 226 give
// none.
TEST(FtpReplies, AnnouncedLengthIsAWholeNumberOfAtLeastZero) {
    const struct {
        const char* reply;
        std::optional<qint64> length;
    } cases[] = {
        {"150 Opening BINARY mode data connection for a.txt (1048576 bytes)", 1048576},
        {"125 Data connection already open (0 bytes)", 0},
        {"150 Opening data connection ( 12 bytes)", 12},
        {"150 Opening data connection (-12 bytes)", std::nullopt},
        {"150 Opening data connection for (x) (12x bytes)", std::nullopt},
        {"150 Opening data connection", std::nullopt},
        {"150-Opening (12 bytes)", std::nullopt},
        {"226 Done (12 bytes)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mb::ftpAnnouncedSize(lines({"200 PORT ok", c.reply, "226 Transfer complete"})), c.length)
            << c.reply;
}

// Only the blank-led lines between "211-" and "211 " count: each gives its first word in capitals,
// once, in the order first seen.
TEST(FtpReplies, FeaturesAreTheFirstWordsOfTheFeatAnswer) {
    EXPECT_EQ(mb::ftpFeatures(lines({"230 Logged in", "211-Features:", " mlst type*;size*;", " SIZE",
                                     " MLST again", "not a feature", "211 End", " AFTER"})),
              QStringList({QStringLiteral("MLST"), QStringLiteral("SIZE")}));
}

// A final reply is a code and a blank at the line start; the last n are returned, all of them when
// fewer exist.
TEST(FtpReplies, FinalRepliesAreTheLastOnesOfTheCommandsSent) {
    const QList<QByteArray> all = lines({"250-CWD", " 250 inner", "250 CWD done", "200 Type set", "213 5"});
    EXPECT_EQ(mb::ftpFinalReplies(all, 2), lines({"200 Type set", "213 5"}));
    EXPECT_EQ(mb::ftpFinalReplies(all, 9), lines({"250 CWD done", "200 Type set", "213 5"}));
    EXPECT_TRUE(mb::ftpFinalReplies(all, 0).isEmpty());
}

} // namespace
