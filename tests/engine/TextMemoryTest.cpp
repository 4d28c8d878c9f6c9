// The memory of short texts: blocks given up are taken by the next short
// texts, and only blocks nothing else holds are taken; appending writes into
// the room of a text only it holds.

#include "engine/values/TextMemory.h"
#include "engine/values/TextAppend.h"
#include "engine/values/Variant.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mb;

namespace {

// Takes every block kept so far, so that a test starts from none.
std::vector<QString> drainBlocks() {
    std::vector<QString> taken;
    for (int i = 0; i < 64; ++i)
        taken.push_back(newText(1));
    return taken;
}

QString written(qsizetype n, char16_t c) {
    QString s = newText(n);
    for (qsizetype i = 0; i < n; ++i)
        s.data()[i] = QChar(c);
    return s;
}

} // namespace

TEST(TextMemory, AGivenUpBlockIsTakenByTheNextShortTextThatFits) {
    const std::vector<QString> held = drainBlocks();
    QString first = written(20, u'a');
    const void* block = first.constData();
    ASSERT_TRUE(recycleText(first));
    EXPECT_TRUE(first.isNull());

    // Too long for the block: a block of its own.
    const QString longer = written(21, u'b');
    EXPECT_NE(static_cast<const void*>(longer.constData()), block);
    // Shorter: the block again, cut to the size asked for and terminated.
    QString again = written(3, u'c');
    EXPECT_EQ(static_cast<const void*>(again.constData()), block);
    EXPECT_EQ(again, QStringLiteral("ccc"));
    EXPECT_EQ(again.utf16()[3], 0);
    // Grows as any text.
    again.append(QString(100, u'd'));
    EXPECT_EQ(again, QStringLiteral("ccc") + QString(100, u'd'));
    EXPECT_EQ(longer, QString(21, u'b'));
}

TEST(TextMemory, HeldLongAndReadOnlyTextsAreNotTaken) {
    const std::vector<QString> held = drainBlocks();
    QString shared = written(5, u's');
    const QString copy = shared;
    QString longText = written(65, u'l');
    QString literal = QStringLiteral("literal");
    QString empty;
    EXPECT_FALSE(recycleText(shared));
    EXPECT_FALSE(recycleText(longText));
    EXPECT_FALSE(recycleText(literal));
    EXPECT_FALSE(recycleText(empty));
    EXPECT_EQ(shared, QStringLiteral("sssss"));
    EXPECT_EQ(copy, QStringLiteral("sssss"));
    EXPECT_EQ(longText, QString(65, u'l'));
    EXPECT_EQ(literal, QStringLiteral("literal"));

    // A new text does not take the block a copy still reads.
    const QString fresh = written(5, u'f');
    EXPECT_NE(static_cast<const void*>(fresh.constData()), static_cast<const void*>(copy.constData()));
    EXPECT_EQ(copy, QStringLiteral("sssss"));
}

TEST(TextMemory, TheLatestBlocksGivenUpAreKept) {
    const std::vector<QString> held = drainBlocks();
    std::vector<QString> texts;
    std::vector<const void*> blocks;
    for (int i = 0; i < 20; ++i) {
        texts.push_back(written(4, u'x'));
        blocks.push_back(texts.back().constData());
    }
    for (QString& s : texts)
        EXPECT_TRUE(recycleText(s));
    // The last given up come back first, the latest first.
    std::vector<QString> again;
    for (int i = 0; i < 20; ++i)
        again.push_back(written(4, u'y'));
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(again[k].constData(), blocks[19 - k]) << k;
    for (const QString& s : again)
        EXPECT_EQ(s, QStringLiteral("yyyy"));
}

TEST(TextMemory, AValueGivesUpItsTextWhenItHoldsItAlone) {
    const std::vector<QString> held = drainBlocks();
    QString kept;
    const void* block = nullptr;
    {
        Variant v(written(6, u'v'));
        block = v.rawString().constData();
        kept = v.rawString(); // still read here: not given up
    }
    EXPECT_NE(static_cast<const void*>(written(6, u'w').constData()), block);
    EXPECT_EQ(kept, QStringLiteral("vvvvvv"));
    {
        Variant v(written(6, u'v'));
        block = v.rawString().constData();
    }
    EXPECT_EQ(static_cast<const void*>(written(6, u'w').constData()), block);
}

TEST(TextAppend, WritesInPlaceOnlyWhereTheTextIsItsOwn) {
    struct Case {
        const char* name;
        QString target;
        qsizetype room; // capacity of the target
        QString appended;
        QString expected;
    };
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(u"raw"), 3);
    const Case cases[] = {
        {"short, with room", QStringLiteral("rrrr"), 10, QStringLiteral("ab"), QStringLiteral("rrrrab")},
        {"read-only source", QStringLiteral("rrrr"), 10, raw, QStringLiteral("rrrrraw")},
        {"long, with room", QStringLiteral("rrrr"), 40, QString(30, u'q'),
         QStringLiteral("rrrr") + QString(30, u'q')},
        {"no room", QStringLiteral("rrrr"), 10, QStringLiteral("abcdefg"), QStringLiteral("rrrrabcdefg")},
        {"empty target", QString(), 0, QStringLiteral("xy"), QStringLiteral("xy")},
        {"empty source", QStringLiteral("t"), 4, QString(), QStringLiteral("t")},
        {"Unicode", QStringLiteral("\u00e4"), 10, QString::fromUtf8("\xF0\x9F\x98\x80\xC3\xA9"),
         QString::fromUtf8("\xC3\xA4\xF0\x9F\x98\x80\xC3\xA9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString target;
        if (c.room > 0) {
            target.reserve(c.room);
            target.append(c.target);
        }
        const QString appended = c.appended;
        appendText(target, appended);
        EXPECT_EQ(target, c.expected);
        EXPECT_EQ(target.utf16()[target.size()], 0);
        EXPECT_EQ(appended, c.appended);
    }
    // The target shared with another text: the other keeps its text.
    QString roomy;
    roomy.reserve(10);
    roomy.append(QStringLiteral("rrrr"));
    QString shared = roomy;
    appendText(shared, QStringLiteral("zz"));
    EXPECT_EQ(shared, QStringLiteral("rrrrzz"));
    EXPECT_EQ(roomy, QStringLiteral("rrrr"));
    // A text appended to itself, short and long, with room to do it in place.
    QString self;
    self.reserve(40);
    self.append(QStringLiteral("abc"));
    appendText(self, self);
    EXPECT_EQ(self, QStringLiteral("abcabc"));
    self.append(QStringLiteral("0123456789"));
    appendText(self, self);
    EXPECT_EQ(self, QStringLiteral("abcabc0123456789abcabc0123456789"));
    // Appended to a copy of itself: the copy is the text before.
    QString before = self;
    appendText(self, before);
    EXPECT_EQ(before, QStringLiteral("abcabc0123456789abcabc0123456789"));
    EXPECT_EQ(self, before + before);
}
