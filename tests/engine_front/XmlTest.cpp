/*
 * Checks the XML layer in three parts: the text helpers that escape, unescape and find attributes;
 * the TfsXMLItem tree, whose elements own their children and keep their attributes as one escaped
 * text; and TfsXMLDocument, which loads and saves that tree as bytes, streams and files. Errors
 * are compared as the text fronttest::raisedBy returns, which is empty when nothing was raised.
 * shape() flattens a tree into one line so a whole tree compares in one check. The recurring rule
 * is that a saved document reads back as the same tree, and in several checks as the same bytes.
 * Names and attribute text that could not make that trip are refused.
 */
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLDocument.h"
#include "engine/xml/TfsXMLItem.h"
#include "engine/xml/XmlText.h"

#include "support/TestSupport.h"

#include <QBuffer>

#include "FrontEndTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using mb::TfsXMLDocument;
using mb::TfsXMLItem;

namespace {

// The header that well-formed cases start with. Loading without it is a format error, and saving
// writes it first.
const QByteArray kHeader = R"(<?xml version="1.0"?>)";

// Loads the bytes; returns what loading raised, or empty.
QString loadError(TfsXMLDocument& doc, const QByteArray& bytes) {
    // The document keeps whatever was read before an error, so it can be inspected after a failed
    // load.
    return fronttest::raisedBy([&] { doc.loadFromBytes(bytes); });
}

// Element names and children as one line, e.g. "a(b,c(d))", for compact checks.
QString shape(const TfsXMLItem& item) {
    QString s = item.Name();
    // A childless element is its bare name with no empty parentheses. An element whose children
    // were all removed therefore shows the same as one that never had any.
    if (item.Count() > 0) {
        s += '(';
        for (int i = 0; i < item.Count(); ++i)
            s += (i ? "," : "") + shape(*item.GetItems(i));
        s += ')';
    }
    return s;
}

} // namespace

TEST(XmlText, EscapeTable) {
    struct Case {
        QString plain;
        QString escaped;
    };
    // Escaping writes LF, CR, double quote, <, > and & as decimal references, and leaves tab and
    // non-ASCII text as they are. Because & is always escaped, text that already looks like a
    // reference comes back unchanged; each row is checked in both directions.
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\nb", "a&#10;b"},
        {"a\r\nb", "a&#13;&#10;b"},
        {"say \"hi\"", "say &#34;hi&#34;"},
        {"a<b>c", "a&#60;b&#62;c"},
        {"R&D", "R&#38;D"},
        {"'a&#60;b'", "'a&#38;#60;b'"},
        {"'&quot;'", "'&#38;quot;'"},
        {"tab\tstays", "tab\tstays"},
        {"\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        EXPECT_EQ(mb::EscapeXmlText(c.plain), c.escaped);
        EXPECT_EQ(mb::UnescapeXmlText(c.escaped), c.plain);
    }
}

TEST(XmlText, UnescapeTable) {
    struct Case {
        QString raw;
        QString value;
    };
    // Unescaping decodes numeric references only, decimal or &#x hex, and only with the closing
    // semicolon. Named references, a lone & and unfinished references stay literal. Each reference
    // is decoded once, so &#38;#60; gives &#60; and not <. Codes above the 16-bit range become a
    // surrogate pair, up to 1114111.
    const Case cases[] = {
        {"&#60;", "<"},
        {"&quot;x&quot;", "\"x\""},
        {"&amp;", "&amp;"},
        {"&lt;", "&lt;"},
        {"a & b", "a & b"},
        {"&#65", "&#65"},
        {"x&#", "x&#"},
        {"&#65;&#66;", "AB"},
        {"&#38;#60;", "&#60;"},
        {"&#x41;", "A"},
        {"&#128512;", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"&#1114111;", QString::fromUcs4(U"\U0010FFFF", 1)},
        {"&&#65;", "&A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(mb::UnescapeXmlText(c.raw), c.value);
    }
}

TEST(XmlText, BadCharacterReferencesRaise) {
    struct Case {
        QString raw;
        QString error;
    };
    const Case cases[] = {
        {"&#1114112;", "Exception: Invalid file format"},
        {"&#99999999999;", "EConvertError: '99999999999' is not a valid integer value"},
        {"&#abc;", "EConvertError: 'abc' is not a valid integer value"},
        {"&#;", "EConvertError: '' is not a valid integer value"},
        {"&#-5;", "EConvertError: '-5' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(fronttest::raisedBy([&c] { mb::UnescapeXmlText(c.raw); }), c.error);
    }
}

TEST(XmlItem, AttributesAreFoundByWholeNameWithoutCase) {
    TfsXMLItem item;
    item.SetText(R"(xname="1" name="2" Pos="3:4" empty="")");
    struct Case {
        QString name;
        bool exists;
        QString value;
    };
    // Matching is by whole name and without case, so xname and name are told apart and the partial
    // names nam and ame are not found. An empty value still counts as present, and the empty name
    // never matches.
    const Case cases[] = {
        {"name", true, "2"},  {"NAME", true, "2"},    {"xname", true, "1"},
        {"pos", true, "3:4"}, {"empty", true, ""},    {"nam", false, ""},
        {"ame", false, ""},   {"missing", false, ""}, {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(item.PropExists(c.name), c.exists);
        EXPECT_EQ(item.GetProp(c.name), c.value);
    }
}

TEST(XmlText, AnAttributeIsTheFirstNameAtTheStartOrAfterABlankFollowedByEqualsAndQuote) {
    struct Case {
        QString attributes, name;
        qsizetype at;
    } cases[] = {
        {R"(a="1")", "a", 0},
        {R"(a="1")", "A", 0},
        {R"(ba="1" a="2")", "a", 7},
        {R"(a ="1" a="2")", "a", 7},        // a blank before '=' is not the form
        {R"(a='1' a="2")", "a", 6},         // nor is another quote
        {R"(x="y a="z")", "a", 5},          // a name inside a value counts, as it always did
        {R"(x="1" a=")", "a", 6},           // the quote is the last character
        {R"(x="1" a=)", "a", -1},           // no quote
        {R"(a)", "a", -1},
        {QString(), "a", -1},
        {R"(text="é")", "TEXT", 0},
        {R"(Él="1")", "él", 0}, // beyond ASCII, the case folds the same way
    };
    // The result is the 0-based index where the name starts, or -1. For example, in ba="1" a="2"
    // the ba does not match, and the a after the blank is at 7.
    for (const Case& c : cases)
        EXPECT_EQ(mb::findXmlAttribute(c.attributes, c.name), c.at) << c.attributes.toStdString();
}

TEST(XmlItem, SetPropReplacesInPlaceOrAppends) {
    TfsXMLItem item;
    // The value is escaped when it is written and unescaped when it is read, and the name lookup
    // ignores case.
    item.SetProp(u"text", "say \"x\" < y");
    EXPECT_EQ(item.Text(), R"(text="say &#34;x&#34; &#60; y")");
    EXPECT_EQ(item.GetProp(u"TEXT"), "say \"x\" < y");

    item.SetProp(u"pos", "1:2");
    // Replacing keeps the attribute in its place but writes it with the name spelling just passed.
    // A new attribute is appended after one blank.
    item.SetProp(u"TEXT", "new");
    EXPECT_EQ(item.Text(), R"(TEXT="new" pos="1:2")");

    item.SetText("a=\"1\" ");
    // A trailing blank already in the text is reused rather than doubled when appending.
    item.SetProp(u"b", "2");
    EXPECT_EQ(item.Text(), R"(a="1" b="2")");

    // Values that look like references survive the round trip.
    for (const QString& value :
         {QString("'a&#60;b'"), QString("'&quot;'"), QString("&#38;"), QString("\r\n\t")}) {
        item.SetProp(u"v", value);
        EXPECT_EQ(item.GetProp(u"v"), value);
    }
}

TEST(XmlItem, ChildrenAndOwnership) {
    TfsXMLItem root(QStringLiteral("root"));
    // Add appends an unnamed child. FindItem returns a child whose name matches without case, and
    // otherwise appends one with the given name.
    TfsXMLItem* a = root.Add();
    a->SetName("a");
    TfsXMLItem* b = root.FindItem("B");
    EXPECT_EQ(b->Name(), "B");
    EXPECT_EQ(root.FindItem("b"), b); // found again, without case
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Find(u"A"), 0);
    EXPECT_EQ(root.Find(u"c"), -1);
    // Find and IndexOf give the child's index in its parent, or -1 when there is none.
    EXPECT_EQ(root.IndexOf(b), 1);

    // AddItem takes an element out of its former parent.
    TfsXMLItem* c = b->Add();
    c->SetName("c");
    // Root follows parents upward from c, through b, to the element that has none.
    EXPECT_EQ(c->Root(), &root);
    a->AddItem(c);
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(c->Parent(), a);
    EXPECT_EQ(shape(root), "root(a(c),B)");

    // InsertItem places a free element at the index.
    auto* d = new TfsXMLItem(QStringLiteral("d"));
    root.InsertItem(0, d);
    EXPECT_EQ(shape(root), "root(d,a(c),B)");

    // An element cannot be moved below itself.
    for (TfsXMLItem* cycle : {&root, a, c}) {
        // c cannot take root, a (its parent) or itself. Both insertion paths raise and leave the
        // tree unchanged.
        EXPECT_EQ(fronttest::raisedBy([&] { c->AddItem(cycle); }),
                  "Exception: Cannot make an element a child of itself or of its descendants");
        EXPECT_NE(fronttest::raisedBy([&] { c->InsertItem(0, cycle); }), "");
    }
    EXPECT_EQ(shape(root), "root(d,a(c),B)");

    // Freeing a child directly takes it out of its parent's list.
    delete a;
    EXPECT_EQ(shape(root), "root(d,B)");

    for (int index : {2, -1}) {
        // GetItems accepts only 0 to Count - 1, and the message quotes the index that was given.
        EXPECT_EQ(fronttest::raisedBy([&] { root.GetItems(index); }),
                  QString("EListError: List index out of bounds (%1)").arg(index));
    }

    root.Clear();
    EXPECT_EQ(root.Count(), 0);
}

TEST(XmlItem, InsertItemChecksTheIndexBeforeTouchingAnyTree) {
    // root(a,b,c) and other(x); each case inserts one element at an index.
    struct Case {
        const char* element; // "new" for a free element
        int index;
        const char* root;  // the tree afterwards
        const char* other; // the other tree afterwards
        bool raises;
    } cases[] = {
        {"new", 0, "root(new,a,b,c)", "other(x)", false},
        {"new", 3, "root(a,b,c,new)", "other(x)", false},
        {"new", 4, "root(a,b,c)", "other(x)", true},
        {"new", -1, "root(a,b,c)", "other(x)", true},
        // A child moves within its list: the last place is Count - 1.
        {"a", 2, "root(b,c,a)", "other(x)", false},
        {"c", 0, "root(c,a,b)", "other(x)", false},
        {"a", 3, "root(a,b,c)", "other(x)", true},
        {"b", -1, "root(a,b,c)", "other(x)", true},
        // An element of another tree leaves it only when the insertion happens.
        {"x", 3, "root(a,b,c,x)", "other", false},
        {"x", 4, "root(a,b,c)", "other(x)", true},
        {"x", INT_MIN, "root(a,b,c)", "other(x)", true},
    };
    // Each case builds fresh trees, so a raise in one case cannot affect the next. A free or
    // foreign element may go at 0 to Count, but one of root's own children only at 0 to Count - 1,
    // since it is already counted in the list. A bad index raises before the element is detached,
    // so its former parent still holds it.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 at %2").arg(c.element).arg(c.index).toStdString());
        TfsXMLItem root(QStringLiteral("root"));
        for (const char* n : {"a", "b", "c"})
            root.Add()->SetName(n);
        TfsXMLItem other(QStringLiteral("other"));
        other.Add()->SetName("x");
        auto fresh = std::make_unique<TfsXMLItem>(QStringLiteral("new"));
        TfsXMLItem* element = QString(c.element) == "new" ? fresh.get()
                              : QString(c.element) == "x" ? other.GetItems(0)
                                                          : root.GetItems(root.Find(QString(c.element)));
        TfsXMLItem* const formerParent = element->Parent();
        const QString raised = fronttest::raisedBy([&] { root.InsertItem(c.index, element); });
        if (c.raises) {
            EXPECT_EQ(raised, QString("EListError: List index out of bounds (%1)").arg(c.index));
            EXPECT_EQ(element->Parent(), formerParent);
        } else {
            EXPECT_EQ(raised, "");
            EXPECT_EQ(element->Parent(), &root);
            // Once inserted, the element belongs to root, so the smart pointer gives up ownership
            // and root alone frees it.
            if (element == fresh.get())
                fresh.release(); // the tree owns it now
        }
        EXPECT_EQ(shape(root), c.root);
        EXPECT_EQ(shape(other), c.other);
    }
}

TEST(XmlItem, InsertItemOfAnOwnedElementChecksTheIndexToo) {
    TfsXMLItem root(QStringLiteral("root"));
    root.Add()->SetName("a");
    for (int index : {2, -1}) {
        // An owned element given a bad index raises, and root stays root(a).
        EXPECT_EQ(fronttest::raisedBy(
                      [&] { root.InsertItem(index, std::make_unique<TfsXMLItem>(QStringLiteral("n"))); }),
                  QString("EListError: List index out of bounds (%1)").arg(index));
        EXPECT_EQ(shape(root), "root(a)");
    }
    // Index 1 equals Count and appends z; index 0 then puts y first.
    root.InsertItem(1, std::make_unique<TfsXMLItem>(QStringLiteral("z")));
    root.InsertItem(0, std::make_unique<TfsXMLItem>(QStringLiteral("y")));
    EXPECT_EQ(shape(root), "root(y,a,z)");
    EXPECT_EQ(root.GetItems(0)->Parent(), &root);
}

TEST(XmlItem, AssignCopiesInDepth) {
    TfsXMLItem source(QStringLiteral("s"), QStringLiteral(R"(k="v")"));
    source.Add()->SetName("x");
    source.GetItems(0)->Add()->SetName("y");
    int marker = 0;
    source.SetData(&marker);

    TfsXMLItem target(QStringLiteral("t"));
    target.Add()->SetName("old");
    // Assign replaces the target's name, text, data pointer and children. The old children are
    // dropped, and the copies are new elements parented to the target.
    target.Assign(source);
    EXPECT_EQ(shape(target), "s(x(y))");
    EXPECT_EQ(target.Text(), R"(k="v")");
    EXPECT_EQ(target.Data(), &marker);
    EXPECT_NE(target.GetItems(0), source.GetItems(0));
    EXPECT_EQ(target.GetItems(0)->Parent(), &target);

    // Assigning one's own child copies it before the children are freed.
    target.Assign(*target.GetItems(0));
    EXPECT_EQ(shape(target), "x(y)");
}

TEST(XmlDocument, LoadsAndSavesTheSameBytes) {
    const QByteArray cases[] = {
        kHeader + R"(<a x="1"><b/></a>)",
        kHeader +
            R"(<program><compoundstmt pos="1:1"><assignstmt pos="1:7"/></compoundstmt><types/></program>)",
        kHeader + R"(<a x="1" /><ignored/>)",
        kHeader + "<n\xC3\xA4me v=\"\xE2\x82\xAC\"/>",
        kHeader + "<a>" + QByteArray("<b/>").repeated(3000) + "</a>",
    };
    // The header and every tag are written back byte for byte, including the blank before /> and
    // non-ASCII names. Anything after the root element is dropped, so the expected bytes lose the
    // trailing <ignored/>, which is 10 bytes.
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(80).toStdString());
        TfsXMLDocument doc;
        ASSERT_EQ(loadError(doc, bytes), "");
        QByteArray expected = bytes;
        if (expected.endsWith("<ignored/>"))
            expected.chop(10);
        EXPECT_EQ(doc.saveToBytes(), expected);
    }
}

TEST(XmlDocument, LoadedTree) {
    struct Case {
        QByteArray bytes;
        QString shape;
        QString rootText;
    };
    // A leading byte order mark is skipped, text between tags is dropped and closing tags match
    // without case. Comments may hold tags, blanks may come before > and />, and elements still
    // open at the end are closed by it. In the --- case, a run of three dashes before > does not
    // end the comment, so <b/> is inside it. The 10000-character attribute spans several reader
    // blocks and still loads whole.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + kHeader + R"(<a x="1"><b/></a>)", "a(b)", R"(x="1")"},
        {kHeader + "\r\n<a>\r\n  text is dropped\r\n  <b></B>\r\n</A>", "a(b)", ""},
        {kHeader + "<!-- a comment --><a><!-- <b/> --><c/></a>", "a(c)", ""},
        {kHeader + "<a><!-- x ---><b/>--><c/></a>", "a(c)", ""},
        {kHeader + "<a><b><c/><d/>", "a(b(c,d))", ""},
        {kHeader + "<a ><b  /></a>", "a(b)", ""},
        {kHeader + R"(<a k="v"/>)", "a", R"(k="v")"},
        {kHeader + "<a x=\"" + QByteArray(10000, 'y') + "\"/>", "a", "x=\"" + QString(10000, 'y') + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(80).toStdString());
        TfsXMLDocument doc;
        ASSERT_EQ(loadError(doc, c.bytes), "");
        EXPECT_EQ(shape(*doc.Root()), c.shape);
        EXPECT_EQ(doc.Root()->Text(), c.rootText);
    }
}

TEST(XmlDocument, TagsAndCommentsAcrossTheReadersBlocks) {
    // The reader takes the data in blocks of 4096 bytes: every tag, comment
    // and fault is placed so that the block ends at each of its bytes.
    const QByteArray head = kHeader + "<a>";
    const QByteArray tail = R"(<b k="v"/><!-- <x/> --><c></c><!---->)";
    for (int at = 4080; at <= 4100; ++at) {
        SCOPED_TRACE(at);
        // padded is exactly at bytes long, so the tail's first tag starts at offset at.
        const QByteArray padded = head + QByteArray(at - head.size(), ' ');
        TfsXMLDocument doc;
        ASSERT_EQ(loadError(doc, padded + tail + "</a>"), "");
        EXPECT_EQ(shape(*doc.Root()), "a(b,c)");
        EXPECT_EQ(doc.Root()->GetItems(0)->Text(), R"(k="v")");

        TfsXMLDocument broken;
        // A < inside an attribute value and a tag cut off by the end of input are both format
        // errors, wherever the block ends.
        EXPECT_EQ(loadError(broken, padded + R"(<b k="<"/></a>)"), "Exception: Invalid file format");
        TfsXMLDocument unclosed;
        EXPECT_EQ(loadError(unclosed, padded + "<b k=\"v\""), "Exception: Invalid file format");
    }
}

TEST(XmlDocument, FormatErrors) {
    const QByteArray cases[] = {
        "",
        "no tags at all",
        "<a/>",
        kHeader + R"(<a x="<"/>)",
        kHeader + "<a></c>",
        kHeader + "<a><b></a></b>",
        kHeader + "<a",
        kHeader + "<a><!-- never closed",
    };
    // Empty input, input with no tags, a missing header, a < in a value, a closing tag for another
    // element, crossed closing tags, a cut-off tag and an unclosed comment are all refused.
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        TfsXMLDocument doc;
        EXPECT_EQ(loadError(doc, bytes), "Exception: Invalid file format");
    }
    // What was read before the error stays.
    TfsXMLDocument doc;
    EXPECT_EQ(loadError(doc, kHeader + "<a><b/><c></d>"), "Exception: Invalid file format");
    EXPECT_EQ(shape(*doc.Root()), "a(b,c)");
}

// A document saved and read back is the same tree: a name or attribute text
// that the format cannot carry is refused when it is set, when it is saved
// and when it is read, never made.
TEST(XmlItem, NamesThatCannotBeWrittenAsTheyAreAreRefused) {
    const QString refused[] = {
        "x/", "/x", "a/b", "a b", "a<b", "a>b", "a=b", "a\"b", "a'b", "a\tb", "a\nb", "a\rb",
        QString("a") + QChar(0x01), QString("a") + QChar(0x85), QString("a") + QChar(0xA0), "!--x",
        QString("c") + QChar(0xDCC3) + QChar(0xDCA9), // two bytes that would be read back as one letter
        QString("a") + QChar(0xD800),                 // half a pair
    };
    // Each refused name leaves the item as it was: SetName keeps the old name, FindItem adds no
    // child and SetProp writes no text.
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        TfsXMLItem item;
        item.SetName("keep");
        const QString expected = "Exception: Invalid XML name \"" + name +
                                 "\": a name holds no blank, no control character and none of / < > = \" ', "
                                 "and does not start with !--";
        EXPECT_EQ(fronttest::raisedBy([&] { item.SetName(name); }), expected);
        EXPECT_EQ(item.Name(), "keep");
        EXPECT_EQ(fronttest::raisedBy([&] { item.FindItem(name); }), expected);
        EXPECT_EQ(fronttest::raisedBy([&] { item.SetProp(name, "v"); }), expected);
        EXPECT_EQ(item.Count(), 0);
        EXPECT_EQ(item.Text(), "");
    }
    // An empty attribute name has its own message.
    EXPECT_EQ(fronttest::raisedBy([] { TfsXMLItem().SetProp(u"", "v"); }),
              "Exception: Invalid XML name \"\": an element or attribute needs a name");

    const QString accepted[] = {"a", "x-y", "ns:item", "_1", "?pi", "!x", "n\u00E4me", "\u540D",
                                QString("caf") + QChar(0xDCE9), QString::fromUtf8("\xF0\x9F\x98\x80")};
    // Each accepted name serves as the element name, the attribute name and value, and the child
    // name, then is saved and loaded back unchanged. A single 0xDCE9 unit is accepted because it
    // is written back as one byte that reads back as the same unit.
    for (const QString& name : accepted) {
        SCOPED_TRACE(name.toStdString());
        TfsXMLDocument doc;
        doc.Root()->SetName(name);
        doc.Root()->SetProp(name, name);
        doc.Root()->FindItem(name)->SetName(name);
        TfsXMLDocument back;
        back.loadFromBytes(doc.saveToBytes());
        EXPECT_EQ(shape(*back.Root()), name + "(" + name + ")");
        EXPECT_EQ(back.Root()->GetProp(name), name);
    }
}

TEST(XmlItem, AttributeTextThatCannotBeWrittenAsItIsIsRefused) {
    const QString refused[] = {"x/", "a=\"1\" /", "a=\"1\"/  ", "a<b", "a>b", QString("a") + QChar(0xD800)};
    // Text is refused when it ends in /, even after blanks, or when it holds < or > or a lone high
    // surrogate. The old text stays.
    for (const QString& text : refused) {
        SCOPED_TRACE(text.toStdString());
        TfsXMLItem item;
        item.SetText("k=\"v\"");
        EXPECT_TRUE(fronttest::raisedBy([&] { item.SetText(text); })
                        .startsWith("Exception: Invalid XML attribute text"));
        EXPECT_EQ(item.Text(), "k=\"v\"");
    }
    TfsXMLItem item;
    // Two 0xDCxx units whose bytes would read back as one letter are refused as a value, too.
    EXPECT_TRUE(fronttest::raisedBy([&] { item.SetProp(u"k", QString(QChar(0xDCC3)) + QChar(0xDCA9)); })
                    .startsWith("Exception: Invalid XML attribute text"));
    EXPECT_EQ(item.Text(), "");
    const QString accepted[] = {"a=\"1\"", "x/y", "a=\"/\" b", QString("k=\"") + QChar(0xDCFF) + "\""};
    for (const QString& text : accepted) {
        item.SetText(text);
        EXPECT_EQ(item.Text(), text);
    }
}

TEST(XmlDocument, AnElementThatCannotBeReadBackIsNotSaved) {
    mbtest::TempDir dir;
    const QString path = dir.filePath("kept.xml");
    ASSERT_TRUE(mbtest::writeFile(path, "old content"));

    // An unnamed child, or an unnamed root with children or attributes, raises when it is saved.
    TfsXMLDocument unnamedChild;
    unnamedChild.Root()->SetName("r");
    unnamedChild.Root()->Add()->SetName("a");
    unnamedChild.Root()->Add(); // would end the list of its parent on reading
    unnamedChild.Root()->Add()->SetName("c");
    TfsXMLDocument unnamedRootWithChildren;
    unnamedRootWithChildren.Root()->Add()->SetName("a");
    TfsXMLDocument unnamedRootWithText;
    unnamedRootWithText.Root()->SetProp(u"k", "v");
    for (TfsXMLDocument* doc : {&unnamedChild, &unnamedRootWithChildren, &unnamedRootWithText}) {
        EXPECT_TRUE(
            fronttest::raisedBy([&] { doc->saveToBytes(); }).startsWith("Exception: Invalid XML name \"\""));
        EXPECT_TRUE(
            fronttest::raisedBy([&] { doc->SaveToFile(path); }).startsWith("Exception: Invalid XML name"));
        // A refused save leaves the existing file untouched.
        EXPECT_EQ(mbtest::readFile(path), "old content");
    }
    // A root alone without a name is the empty document, and reads back as one.
    TfsXMLDocument empty;
    TfsXMLDocument back;
    back.loadFromBytes(empty.saveToBytes());
    EXPECT_EQ(back.Root()->Name(), "");
    EXPECT_EQ(back.Root()->Count(), 0);
}

TEST(XmlDocument, NamesAndTextThatCannotBeWrittenAreFormatErrors) {
    const QByteArray cases[] = {
        "<?xml><r// t>",                    // the root would be named "r/"
        kHeader + "<r><x//><c/></x/></r>",  // a child named "x/" would lose its children
        kHeader + "<r><x a//><c/></x></r>", // attribute text "a/"
        kHeader + "<r><x a/ /></r>",
        kHeader + "<a=b/>",
        kHeader + "<r><a\"b/></r>",
        kHeader + "<r><a\x01/></r>",
        kHeader + "<r><a\xC2\xA0" "b/></r>", // a blank that is no space
    };
    // Each input holds a name or attribute text that saving would refuse, so loading treats it as
    // a format error.
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        TfsXMLDocument doc;
        EXPECT_EQ(loadError(doc, bytes), "Exception: Invalid file format");
        // The loop follows the last child at each level, the path the reader was on when it
        // stopped, and checks that no name holding / was kept.
        for (const TfsXMLItem* item = doc.Root(); item;
             item = item->Count() > 0 ? item->GetItems(item->Count() - 1) : nullptr)
            EXPECT_FALSE(item->Name().contains('/'));
        // What was read before the error saves and reads back the same.
        TfsXMLDocument back;
        back.loadFromBytes(doc.saveToBytes());
        EXPECT_EQ(shape(*back.Root()), shape(*doc.Root()));
    }
}

TEST(XmlDocument, BytesThatAreNotUtf8ComeBackAsTheyWere) {
    const QByteArray bytes = kHeader + "<caf\xE9 v=\"cr\xE8me \xFF\"><n\xC3\xA4me/></caf\xE9>";
    TfsXMLDocument doc;
    // Bytes that are not valid UTF-8 are kept as the code unit 0xDC00 plus the byte, so 0xE9
    // becomes 0xDCE9, and are written back as the same single byte. Valid sequences decode
    // normally.
    ASSERT_EQ(loadError(doc, bytes), "");
    EXPECT_EQ(doc.Root()->Name(), QString("caf") + QChar(0xDCE9));
    EXPECT_EQ(doc.Root()->GetProp(u"v"), QString("cr") + QChar(0xDCE8) + "me " + QChar(0xDCFF));
    EXPECT_EQ(doc.Root()->GetItems(0)->Name(), QString::fromUtf8("n\xC3\xA4me"));
    EXPECT_EQ(doc.saveToBytes(), bytes);
}

// Attribute text that starts or ends with blanks, of an element with or
// without children, reads back as it was saved.
TEST(XmlDocument, AttributeTextKeepsItsBlanks) {
    const QString texts[] = {" a", "a ", "  ", " ", " k=\"v\"  ", "k=\"v\" ", "a\tb "};
    for (const QString& text : texts) {
        // Both a self-closing element and one with a closing tag are tried, since the text comes
        // before /> in one case and before > in the other.
        for (const bool children : {false, true}) {
            SCOPED_TRACE(QStringLiteral("[%1] children: %2").arg(text).arg(children).toStdString());
            TfsXMLDocument doc;
            doc.Root()->SetName("r");
            TfsXMLItem* item = doc.Root()->Add();
            item->SetName("e");
            item->SetText(text);
            if (children)
                item->Add()->SetName("c");
            TfsXMLDocument back;
            ASSERT_EQ(loadError(back, doc.saveToBytes()), "");
            ASSERT_EQ(back.Root()->Count(), 1);
            EXPECT_EQ(back.Root()->GetItems(0)->Text(), text);
            EXPECT_EQ(back.Root()->GetItems(0)->Count(), children ? 1 : 0);
            // Saving the loaded tree gives the same bytes, so no blank is added or lost.
            EXPECT_EQ(back.saveToBytes(), doc.saveToBytes());
        }
    }
    // Read blanks are written as they were read.
    const QByteArray bytes = kHeader + R"(<a  x="1"><b  y="2" /></a>)";
    TfsXMLDocument doc;
    ASSERT_EQ(loadError(doc, bytes), "");
    EXPECT_EQ(doc.saveToBytes(), bytes);
}

TEST(XmlDocument, AutoIndentWritesOneTagPerLine) {
    TfsXMLDocument doc;
    doc.Root()->SetName("program");
    TfsXMLItem* stmt = doc.Root()->Add();
    stmt->SetName("compoundstmt");
    stmt->SetProp(u"pos", "1:1");
    stmt->Add()->SetName("empty");
    doc.Root()->Add()->SetName("types");
    doc.SetAutoIndent(true);
    // With indent on, the header and each tag end in CR LF, and each level adds two blanks.
    const QByteArray expected = kHeader + "\r\n<program>\r\n  <compoundstmt pos=\"1:1\">\r\n    <empty/>\r\n"
                                          "  </compoundstmt>\r\n  <types/>\r\n</program>\r\n";
    EXPECT_EQ(doc.saveToBytes(), expected);

    TfsXMLDocument back;
    // Loading drops the added blanks and line ends again, since text between tags is ignored.
    back.loadFromBytes(expected);
    EXPECT_EQ(shape(*back.Root()), "program(compoundstmt(empty),types)");
    EXPECT_EQ(back.Root()->GetItems(0)->GetProp(u"pos"), "1:1");
}

TEST(XmlDocument, ReaderLeavesTheStreamBehindTheDocument) {
    const QByteArray document = kHeader + "<a>" + QByteArray(" ").repeated(5000) + "</a>";
    QByteArray bytes = document + "TRAILER";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TfsXMLDocument doc;
    doc.LoadFromStream(buffer);
    // The document is longer than one 4096-byte block, yet the stream is left right after the
    // closing tag, so reading continues at the trailer.
    EXPECT_EQ(buffer.pos(), document.size());
    EXPECT_EQ(buffer.readAll(), "TRAILER");
}

TEST(XmlDocument, Files) {
    mbtest::TempDir dir;
    TfsXMLDocument doc;
    doc.Root()->SetName("r");
    TfsXMLItem* child = doc.Root()->Add();
    child->SetName("c");
    child->SetProp(u"v", "x<y");
    const QString path = dir.filePath("doc.xml");
    // With indent off, SaveToFile writes the header and tags with no line ends, and escapes the <
    // in the value.
    doc.SaveToFile(path);
    EXPECT_EQ(mbtest::readFile(path), kHeader + R"(<r><c v="x&#60;y"/></r>)");

    TfsXMLDocument back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Root()->GetItems(0)->GetProp(u"v"), "x<y");
    EXPECT_TRUE(fronttest::raisedBy([&] {
                    // A missing file raises EFOpenError naming the path.
                    back.LoadFromFile(dir.filePath("missing.xml"));
                }).startsWith("EFOpenError: Cannot open file \"" + dir.filePath("missing.xml") + "\". "));
}

namespace {

// A document nested far deeper than any grammar or form (a hostile file a
// script loads) is read, written, copied and freed without exhausting the
// stack.
TEST(XmlDocument, DeepNestingLoadsSavesCopiesAndFrees) {
    // The input has 300000 opening tags and no closing tags, and the end of input closes them all.
    constexpr int kDepth = 300000;
    QByteArray bytes = kHeader;
    for (int i = 0; i < kDepth; ++i)
        bytes += "<a>";
    auto doc = std::make_unique<TfsXMLDocument>();
    doc->loadFromBytes(bytes);
    // depth counts the steps below the root, so it is one less than the number of elements.
    int depth = 0;
    for (const TfsXMLItem* item = doc->Root(); item->Count() > 0; item = item->GetItems(0))
        ++depth;
    EXPECT_EQ(depth, kDepth - 1);

    const QByteArray saved = doc->saveToBytes();
    // The innermost element has no children and is written as <a/>; each of the other 299999 gets
    // an opening and a closing tag.
    EXPECT_EQ(saved.count("<a>"), kDepth - 1);
    EXPECT_EQ(saved.count("<a/>"), 1);
    EXPECT_EQ(saved.count("</a>"), kDepth - 1);
    EXPECT_TRUE(saved.endsWith("</a></a>"));

    auto copy = std::make_unique<TfsXMLItem>();
    copy->Assign(*doc->Root());
    EXPECT_EQ(copy->GetItems(0)->GetItems(0)->Name(), "a");
    // A copy into one of the source's own descendants.
    doc->Root()->GetItems(0)->Assign(*doc->Root());
    // Freeing the copy and then the document walks both deep trees.
    copy.reset();
    doc.reset();
}

} // namespace
