// String lists: sorting, Find, Values, duplicates, texts, files and streams.
#include "BuiltinCall.h"
#include "ScriptClasses.h"

#include "engine/builtins/LocaleText.h"
#include "engine/objects/ObjectHandles.h"

#include "engine/modules/core/TMemoryStream.h"
#include "engine/modules/core/TStringList.h"
#include "shared/text/TextFile.h"

#include <QStringEncoder>

using mb::TStringList;
using mb::Variant;
using namespace mbtest;

namespace {

QStringList linesOf(const mb::TStrings& s) {
    return s.lines();
}

void fill(mb::TStrings& l, std::initializer_list<const char*> lines) {
    for (const char* s : lines)
        l.Add(QString::fromUtf8(s));
}

TEST(StringList, StartsUnsortedAndSortsWhenSortedIsSet) {
    TStringList l;
    fill(l, {"pear", "Apple", "fig", "apple", "Banana"});
    EXPECT_FALSE(l.Sorted());
    EXPECT_EQ(linesOf(l), QStringList({"pear", "Apple", "fig", "apple", "Banana"}));
    l.SetSorted(true);
    // Case-insensitive order; equal lines keep their order.
    EXPECT_EQ(linesOf(l), QStringList({"Apple", "apple", "Banana", "fig", "pear"}));
    EXPECT_EQ(l.Add("cherry"), 3);
    EXPECT_EQ(l.Add("Zucchini"), 6);
    EXPECT_EQ(l.Add("aardvark"), 0);
}

TEST(StringList, SortIsStable) {
    TStringList l;
    const char* words[] = {"b", "A", "B", "a", "c", "b", "A"};
    std::vector<std::unique_ptr<TStringList>> markers;
    for (const char* w : words) {
        markers.push_back(std::make_unique<TStringList>());
        l.AddObject(QString::fromLatin1(w), markers.back().get());
    }
    l.Sort();
    EXPECT_EQ(linesOf(l), QStringList({"A", "a", "A", "b", "B", "b", "c"}));
    // The markers say where each line came from: equal lines in their first order.
    const int expectedOrigin[] = {1, 3, 6, 0, 2, 5, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(l.Objects(i),
                  mb::ObjectHandles::handleOf(markers[static_cast<std::size_t>(expectedOrigin[i])].get()))
            << i;
}

// Lists of many lines that share long beginnings and differ in case, in
// the characters next to the capitals, in a NUL against the end of a line,
// before and after the 16th character: sorted, they are in the order of a
// stable sort by CompareText, with equal lines in the order they came in.
// One list has a line that is not ASCII.
TEST(StringList, SortOfManyLinesIsAStableSortByCompareText) {
    const char16_t alphabet[] = {u'a', u'A', u'b', u'z', u'Z', u'@', u'[', u'_', u'`', u'{', u'0', u'\0'};
    const QString beginnings[] = {QString(), QStringLiteral("item"), QStringLiteral("Same-beginning-of-16"),
                                  QStringLiteral("same-beginning-OF-16-and-more")};
    // A head that every line starts with, in either case: the order is then
    // decided after it.
    const QString sharedHeads[] = {QString(), QStringLiteral("Item-"),
                                   QStringLiteral("a head longer than sixteen: ")};
    for (const QString& head : sharedHeads)
        for (bool withOther : {false, true}) {
            std::uint32_t seed = withOther ? 7 : 3;
            auto next = [&seed](std::uint32_t n) {
                seed = seed * 1103515245u + 12345u;
                return (seed >> 16) % n;
            };
            TStringList l;
            std::vector<QString> lines;
            // Each line carries a marker object that says where it came from.
            std::vector<std::unique_ptr<TStringList>> markers;
            for (int i = 0; i < 600; ++i) {
                QString line = (next(2) ? head.toUpper() : head) + beginnings[next(4)];
                const std::uint32_t extra = next(6);
                for (std::uint32_t k = 0; k < extra; ++k)
                    line += QChar(alphabet[next(sizeof alphabet / sizeof alphabet[0])]);
                if (withOther && i == 300)
                    line += QChar(0x00E9);
                lines.push_back(line);
                markers.push_back(std::make_unique<TStringList>());
                l.AddObject(line, markers.back().get());
            }
            std::vector<std::size_t> order(lines.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return mb::compareText(lines[a], lines[b]) < 0;
            });
            l.Sort();
            ASSERT_EQ(l.Count(), static_cast<int>(lines.size()));
            for (std::size_t i = 0; i < order.size(); ++i) {
                const int at = static_cast<int>(i);
                EXPECT_EQ(l.Strings(at), lines[order[i]])
                    << i << (withOther ? " with a line not ASCII" : "") << " head " << head.toStdString();
                EXPECT_EQ(l.Objects(at), mb::ObjectHandles::handleOf(markers[order[i]].get())) << i;
            }
        }
}

TEST(StringList, FindGivesThePositionOrTheInsertionPoint) {
    TStringList l;
    fill(l, {"e", "a", "c", "C"});
    l.SetSorted(true);
    struct Case {
        const char* s;
        bool found;
        int index;
    } cases[] = {{"a", true, 0},  {"A", true, 0},  {"c", true, 1}, {"b", false, 1},
                 {"d", false, 3}, {"z", false, 4}, {"", false, 0}, {"E", true, 3}};
    for (const Case& c : cases) {
        int index = -99;
        EXPECT_EQ(l.Find(QString::fromLatin1(c.s), index), c.found) << c.s;
        EXPECT_EQ(index, c.index) << c.s;
        EXPECT_EQ(l.IndexOf(QString::fromLatin1(c.s)), c.found ? c.index : -1) << c.s;
    }
}

// Where Find puts a text in a sorted list, worked out one line at a time:
// the first line not below it, and whether that line equals it.
std::pair<int, bool> placeOf(const TStringList& l, const QString& s) {
    int i = 0;
    while (i < l.Count() && mb::compareText(l.Strings(i), s) < 0)
        ++i;
    return {i, i < l.Count() && mb::compareText(l.Strings(i), s) == 0};
}

// Sorted lists of lines that share heads of several lengths, differ in case,
// hold NULs, end within and after the first units past the head and have
// equal lines, searched for their own lines changed in case and length,
// for texts that leave the head and for texts that are not ASCII: Find
// gives what a search line by line gives, right after the sort, once the
// list has been searched often, and after lines were added and deleted
// between the searches. One list has a line that is not ASCII.
TEST(StringList, FindInSortedListsAgreesWithASearchLineByLine) {
    const char16_t alphabet[] = {u'a', u'A', u'b', u'z', u'Z', u'@', u'[', u'0', u'9', u'\0'};
    const QString heads[] = {QString(), QStringLiteral("item"), QStringLiteral("a head longer than eight: ")};
    // Lines at least three units longer than the head: the first lines of
    // the sorted list then share more than the head with each other.
    for (const QString& head : heads)
        for (std::uint32_t shortest : {0u, 3u})
            for (bool withOther : {false, true}) {
                std::uint32_t seed = withOther ? 11 : 5;
                auto next = [&seed](std::uint32_t n) {
                    seed = seed * 1103515245u + 12345u;
                    return (seed >> 16) % n;
                };
                auto randomText = [&](const QString& start) {
                    QString t = start;
                    const std::uint32_t extra = shortest + next(12);
                    for (std::uint32_t k = 0; k < extra; ++k)
                        t += QChar(alphabet[next(sizeof alphabet / sizeof alphabet[0])]);
                    return t;
                };
                TStringList l;
                l.SetDuplicates(TStringList::dupAccept);
                for (int i = 0; i < 400; ++i)
                    l.Add(randomText(next(2) ? head.toUpper() : head));
                if (withOther)
                    l.Add(head + QChar(0x00E9));
                l.SetSorted(true);
                for (int i = 1; i < l.Count(); ++i)
                    ASSERT_LE(mb::compareText(l.Strings(i - 1), l.Strings(i)), 0) << i;

                std::vector<QString> queries;
                for (int i = 0; i < l.Count(); i += i < 24 ? 1 : 3) {
                    const QString line = l.Strings(i);
                    queries.push_back(line);
                    queries.push_back(line.toUpper());
                    queries.push_back(line + QChar(u'\0'));
                    queries.push_back(line + QChar(u'm'));
                    queries.push_back(line.left(line.size() - 1));
                    queries.push_back(line.left(head.size() + 8));
                    queries.push_back(line + QChar(0x00E9));
                }
                for (int i = 0; i < 60; ++i)
                    queries.push_back(randomText(next(2) ? head : head.left(head.size() / 2) + QChar(u'~')));
                queries.push_back(QString());
                queries.push_back(QString(QChar(0x00E9)));
                queries.push_back(head);

                auto check = [&](const char* when) {
                    for (const QString& q : queries) {
                        const auto [place, found] = placeOf(l, q);
                        int index = -99;
                        ASSERT_EQ(l.Find(q, index), found) << when << " " << q.toStdString();
                        ASSERT_EQ(index, place) << when << " " << q.toStdString();
                        ASSERT_EQ(l.IndexOf(q), found ? place : -1) << when << " " << q.toStdString();
                    }
                };
                check("after the sort");
                check("searched again");
                // Changes between the searches, then searches enough for the list
                // to be searched another way.
                for (int round = 0; round < 3; ++round) {
                    l.Add(randomText(head));
                    l.Delete(static_cast<int>(next(static_cast<std::uint32_t>(l.Count()))));
                    check("after a change");
                    for (int k = 0; k < 40; ++k) {
                        int index = 0;
                        l.Find(queries[static_cast<std::size_t>(k)], index);
                    }
                    check("after many searches");
                }
                l.Clear();
                int index = -99;
                EXPECT_FALSE(l.Find(head, index));
                EXPECT_EQ(index, 0);
            }
}

TEST(StringList, DuplicatesInASortedList) {
    TStringList ignore;
    fill(ignore, {"b", "a"});
    ignore.SetSorted(true);
    EXPECT_EQ(ignore.Add("A"), 0);
    EXPECT_EQ(linesOf(ignore), QStringList({"a", "b"}));

    TStringList accept;
    fill(accept, {"b", "a"});
    accept.SetSorted(true);
    accept.SetDuplicates(TStringList::dupAccept);
    EXPECT_EQ(accept.Add("A"), 1);
    EXPECT_EQ(accept.Add("a"), 2);
    EXPECT_EQ(linesOf(accept), QStringList({"a", "A", "a", "b"}));

    TStringList error;
    fill(error, {"b", "a"});
    error.SetSorted(true);
    error.SetDuplicates(TStringList::dupError);
    EXPECT_EQ(raisedBy([&] { error.Add("B"); }), "EStringListError: String list does not allow duplicates");
    EXPECT_EQ(error.Count(), 2);

    // Unsorted lists take every line.
    TStringList plain;
    fill(plain, {"a"});
    plain.SetDuplicates(TStringList::dupError);
    EXPECT_EQ(plain.Add("a"), 1);
}

TEST(StringList, SortedListsRefusePlacedChanges) {
    TStringList l;
    fill(l, {"a", "b"});
    l.SetSorted(true);
    const QString refused = QStringLiteral("EStringListError: Operation not allowed on sorted list");
    EXPECT_EQ(raisedBy([&] { l.Insert(0, "z"); }), refused);
    EXPECT_EQ(raisedBy([&] { l.SetStrings(0, "z"); }), refused);
    EXPECT_EQ(raisedBy([&] { l.Move(0, 1); }), refused);
    EXPECT_EQ(linesOf(l), QStringList({"a", "b"}));
    l.SetSorted(false);
    l.Move(0, 1);
    EXPECT_EQ(linesOf(l), QStringList({"b", "a"}));
}

TEST(StringList, NamesAndValues) {
    TStringList l;
    fill(l, {"Host=example", "port=22", "plain", "empty=", "a=b=c"});
    struct Case {
        const char* name;
        const char* value;
        int index;
    } cases[] = {{"host", "example", 0}, {"PORT", "22", 1},   {"plain", "", -1}, {"empty", "", 3},
                 {"a", "b=c", 4},        {"missing", "", -1}, {"", "", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(l.Values(QString::fromLatin1(c.name)), QString::fromLatin1(c.value)) << c.name;
        EXPECT_EQ(l.IndexOfName(QString::fromLatin1(c.name)), c.index) << c.name;
    }
    EXPECT_EQ(l.Names(0), "Host");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.Names(4), "a");

    l.SetValues("PORT", "2222");
    EXPECT_EQ(l.Strings(1), "PORT=2222");
    l.SetValues("user", "me");
    EXPECT_EQ(l.Strings(l.Count() - 1), "user=me");
    l.SetValues("host", "");
    EXPECT_EQ(l.IndexOfName("host"), -1);
    EXPECT_EQ(l.Count(), 5);
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a\nb", {"a", "b"}}, {"a\r\nb\r\n", {"a", "b"}}, {"a\rb\n\nc", {"a", "b", "", "c"}}, {"", {}},
        {"\n", {""}},         {"a\n\r\n", {"a", ""}},     {"x\r\r\ny", {"x", "", "y"}},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(linesOf(l), c.lines) << c.text;
    }
    TStringList l;
    fill(l, {"one", "", "three"});
    EXPECT_EQ(l.Text(), "one\n\nthree\n");
    EXPECT_EQ(TStringList().Text(), "");
}

TEST(StringList, CommaTextQuotesWhereNeeded) {
    struct Case {
        QStringList lines;
        const char* comma;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c,d", "say \"hi\""}, "\"a b\",\"c,d\",\"say \"\"hi\"\"\""},
        {{"", "x"}, "\"\",x"},
        {{}, ""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.setLines(c.lines);
        EXPECT_EQ(l.CommaText(), QString::fromLatin1(c.comma));
        TStringList back;
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(linesOf(back), c.lines) << c.comma;
    }
    struct Parse {
        const char* comma;
        QStringList lines;
    } parses[] = {
        {"a b,c", {"a", "b", "c"}}, {" a , b ", {"a", "b"}},    {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},          {"\"x y\"z", {"x y", "z"}}, {"\"open", {"open"}},
    };
    for (const Parse& p : parses) {
        TStringList l;
        l.SetCommaText(QString::fromLatin1(p.comma));
        EXPECT_EQ(linesOf(l), p.lines) << p.comma;
    }
}

TEST(StringList, IndexErrorsAndObjects) {
    TStringList l;
    fill(l, {"a", "b"});
    const QString outOf = QStringLiteral("EStringListError: List index out of bounds (%1)");
    EXPECT_EQ(raisedBy([&] { l.Strings(2); }), outOf.arg(2));
    EXPECT_EQ(raisedBy([&] { l.Delete(-1); }), outOf.arg(-1));
    EXPECT_EQ(raisedBy([&] { l.Insert(3, "x"); }), outOf.arg(3));
    l.Insert(2, "c");
    EXPECT_EQ(l.Count(), 3);

    auto* marker = new TStringList;
    l.SetObjects(1, marker);
    EXPECT_EQ(l.IndexOfObject(marker), 1);
    EXPECT_EQ(l.IndexOfObject(nullptr), 0);
    const Variant held = mb::Variant::fromHandle(l.Objects(1));
    delete marker;
    // The freed object's entry is a stale reference, not freed memory.
    EXPECT_EQ(raisedBy([&] { held.toObject(); }), "EInvalidPointer: Invalid object reference");
}

TEST(StringList, FilesAreUtf8AndByteOrderMarksAreHonoured) {
    TempDir dir;
    const QString text = QString::fromUtf8("Grüße\nзначение\n😀");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"plain", text.toUtf8()},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le", QByteArray("\xFF\xFE", 2) +
                        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"crlf", QString(text).replace("\n", "\r\n").toUtf8()},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes));
        TStringList l;
        l.LoadFromFile(path);
        EXPECT_EQ(linesOf(l), QStringList({QString::fromUtf8("Grüße"), QString::fromUtf8("значение"),
                                           QString::fromUtf8("😀")}))
            << c.name;
    }
    TStringList out;
    fill(out, {"Grüße", "x"});
    const QString saved = dir.filePath("saved.txt");
    out.SaveToFile(saved);
    EXPECT_EQ(readFile(saved), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                          "e\nx\n"));
    EXPECT_EQ(raisedBy([&] { out.LoadFromFile(dir.filePath("missing")); }).section(':', 0, 0), "EFOpenError");
    EXPECT_EQ(raisedBy([&] { out.SaveToFile(dir.filePath("no/such/dir/f")); }).section(':', 0, 0),
              "EFCreateError");
}

namespace {

QByteArray encoded(QStringConverter::Encoding encoding, const QString& text) {
    return QStringEncoder(encoding, QStringConverter::Flag::WriteBom)(text);
}

} // namespace

// A file or stream loaded and saved keeps its encoding and its mark, also in
// a copy made by Assign and after lines are added; bytes that only start like
// a mark stay bytes.
TEST(StringList, FilesAndStreamsKeepTheirEncodingAndMark) {
    TempDir dir;
    const QString text = QString::fromUtf8("Grüße\n😀 x\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8", text.toUtf8()},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le", encoded(QStringConverter::Utf16LE, text)},
        {"utf16be", encoded(QStringConverter::Utf16BE, text)},
        {"utf32le", encoded(QStringConverter::Utf32LE, text)},
        {"utf32be", encoded(QStringConverter::Utf32BE, text)},
        {"latin1", "\xFF\xFE caf\xE9s\n"}, // odd: no UTF-16
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes));
        TStringList l;
        l.LoadFromFile(path);
        l.SaveToFile(dir.filePath("out"));
        EXPECT_EQ(readFile(dir.filePath("out")), c.bytes) << c.name;

        mb::TMemoryStream in;
        in.WriteBytes(c.bytes);
        in.SetPosition(0);
        TStringList fromStream;
        fromStream.LoadFromStream(in);
        mb::TMemoryStream out;
        fromStream.SaveToStream(out);
        EXPECT_EQ(out.bytes(), c.bytes) << c.name;

        TStringList copy;
        copy.Assign(&l);
        copy.Add(QStringLiteral("neu"));
        copy.SaveToFile(dir.filePath("added"));
        const mb::TextFileContent added = mb::decodeTextFile(readFile(dir.filePath("added")));
        EXPECT_TRUE(added.format == l.format()) << c.name;
        EXPECT_TRUE(added.text.endsWith(QStringLiteral("\nneu\n"))) << c.name;
    }
}

// A file read as bytes that saving would turn into a file read as UTF-16 (a
// Latin-1 "ÿþ" whose length turns even) is refused, and the file or stream is
// left as it was; one that stays odd is written.
TEST(StringList, BytesThatWouldReadAsUtf16AreNotWritten) {
    TempDir dir;
    const QString path = dir.filePath("bytes.txt");
    const QByteArray bytes = "\xFF\xFE\r\n[a]\r\nN=vv"; // 13 bytes
    ASSERT_TRUE(writeFile(path, bytes));
    TStringList l;
    l.LoadFromFile(path);
    l.Add(QStringLiteral("M=x"));
    const QString why = QStringLiteral("The text would not read back as written: its bytes would start with "
                                       "FF FE, a UTF-16 byte-order mark.");
    EXPECT_EQ(raisedBy([&] { l.SaveToFile(path); }),
              QStringLiteral("EFCreateError: Cannot create file \"%1\". ").arg(path) + why);
    EXPECT_EQ(readFile(path), bytes);
    mb::TMemoryStream stream;
    stream.WriteBytes("kept");
    EXPECT_EQ(raisedBy([&] { l.SaveToStream(stream); }), QStringLiteral("EWriteError: ") + why);
    EXPECT_EQ(stream.bytes(), QByteArray("kept"));

    l.Add(QStringLiteral("yz")); // each line ends in LF: 19 bytes
    l.SaveToFile(path);
    EXPECT_EQ(readFile(path), QByteArray("\xFF\xFE\n[a]\nN=vv\nM=x\nyz\n"));
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Count(), 5);
    EXPECT_EQ(back.Strings(2), QStringLiteral("N=vv"));
}

TEST(StringList, StreamsFromTheirPosition) {
    mb::TMemoryStream stream;
    stream.WriteBytes("head|");
    TStringList l;
    fill(l, {"a", "b"});
    l.SaveToStream(stream);
    EXPECT_EQ(stream.bytes(), QByteArray("head|a\nb\n"));
    stream.SetPosition(5);
    TStringList back;
    back.LoadFromStream(stream);
    EXPECT_EQ(linesOf(back), QStringList({"a", "b"}));
    EXPECT_EQ(stream.Position(), stream.Size());
}

// Lines with bytes that are not UTF-8 load as characters of their own (two
// Latin-1 letters stay two different ones) and save as the bytes they were.
TEST(StringList, BytesThatAreNotUtf8AreSavedAsTheyWereLoaded) {
    const QByteArray samples[] = {
        "caf\xE9\ncr\xE8me br\xFBl\xE9" "e\n",
        "Gr\xC3\xBC\xC3\x9F \xE9\n\xF0\x9F\x98\x80 \xF0\x9F\x98 \xED\xA0\x80\n\xFF\xFE\x80\n",
    };
    TempDir dir;
    for (const QByteArray& bytes : samples) {
        const QString path = dir.filePath("in.txt");
        ASSERT_TRUE(writeFile(path, bytes));
        TStringList l;
        l.LoadFromFile(path);
        l.SaveToFile(dir.filePath("out.txt"));
        EXPECT_EQ(readFile(dir.filePath("out.txt")), bytes) << bytes.toHex().constData();
        mb::TMemoryStream stream;
        l.SaveToStream(stream);
        EXPECT_EQ(stream.bytes(), bytes);
    }
    ASSERT_TRUE(writeFile(dir.filePath("in.txt"), "\xE9\n\xE8\n"));
    TStringList latin1;
    latin1.LoadFromFile(dir.filePath("in.txt"));
    EXPECT_NE(latin1.Strings(0), latin1.Strings(1));
    EXPECT_EQ(latin1.IndexOf(latin1.Strings(1)), 1);
}

TEST(StringList, AssignCopiesLinesAndObjects) {
    TStringList source;
    fill(source, {"b", "a"});
    source.SetObjects(0, &source);
    TStringList target;
    fill(target, {"old"});
    target.SetSorted(true);
    target.Assign(&source);
    EXPECT_EQ(linesOf(target), QStringList({"a", "b"})); // a sorted list sorts what it takes
    EXPECT_EQ(target.Objects(1), mb::ObjectHandles::handleOf(&source));
    EXPECT_EQ(raisedBy([&] { target.Assign(nullptr); }),
              "EConvertError: Cannot assign a nil to a TStringList");
}

// The same list driven through the script's members.
TEST(StringListScript, MembersThroughTheEngine) {
    ScriptClasses s;
    Variant l = s.create("TStringList");
    ASSERT_TRUE(l.isHandle());
    EXPECT_EQ(s.call(l, "TObject", "ClassName").toString(), "TStringList");
    EXPECT_EQ(s.call(l, "TStringList", "Add", {Variant("b")}).toInt32(), 0);
    EXPECT_EQ(s.call(l, "TStringList", "Add", {Variant("a")}).toInt32(), 1);
    EXPECT_FALSE(s.call(l, "TStringList", "Sorted").toBool());
    s.assign(l, "TStringList", "Sorted", Variant(true));
    EXPECT_EQ(s.call(l, "TStringList", "Strings", {Variant(0)}).toString(), "a");
    EXPECT_TRUE(s.call(l, "TStringList", "Find", {Variant("B"), Variant(-1)}).toBool());
    EXPECT_EQ(s.argAfter("TStringList", "Find", 1).toInt32(), 1);
    EXPECT_FALSE(s.call(l, "TStringList", "Find", {Variant("aa"), Variant(-1)}).toBool());
    EXPECT_EQ(s.argAfter("TStringList", "Find", 1).toInt32(), 1);

    s.assign(l, "TStringList", "Values", Variant("v"), {Variant("k")});
    EXPECT_EQ(s.call(l, "TStringList", "Values", {Variant("K")}).toString(), "v");
    EXPECT_EQ(s.call(l, "TStringList", "Values", {Variant("none")}).toString(), "");
    EXPECT_EQ(s.call(l, "TStringList", "Count").toInt32(), 3);
    EXPECT_EQ(s.call(l, "TStringList", "Text").toString(), "a\nb\nk=v\n");
    s.assign(l, "TStringList", "Duplicates", Variant(2)); // dupError
    EXPECT_EQ(raisedBy([&] { s.call(l, "TStringList", "Add", {Variant("A")}); }),
              "EStringListError: String list does not allow duplicates");
    s.assign(l, "TStringList", "CommaText", Variant("x,\"y z\""));
    EXPECT_EQ(s.call(l, "TStringList", "Strings", {Variant(1)}).toString(), "y z");
    EXPECT_EQ(raisedBy([&] { s.call(l, "TStringList", "Strings", {Variant(5)}); }),
              "EStringListError: List index out of bounds (5)");
    s.call(l, "TObject", "Free");
    EXPECT_EQ(raisedBy([&] { s.call(l, "TStringList", "Count"); }),
              "EInvalidPointer: Invalid object reference");

    // TStrings.Create makes a plain list too.
    Variant plain = s.create("TStrings");
    EXPECT_EQ(s.call(plain, "TObject", "ClassName").toString(), "TStrings");
    s.call(plain, "TObject", "Free");
}

} // namespace
