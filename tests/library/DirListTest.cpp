#include "DateValues.h"
#include "engine/values/ScriptError.h"
#include "runner/dirlist/TDirList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mb;

namespace {

double at(int y, int m, int d, int hh = 0, int mm = 0) {
    return dateValue(y, m, d, hh, mm);
}

TDirListItem& fileItem(TDirList& list, const QString& name, qint64 size, double time) {
    TDirListItem& i = list.Add();
    i.Name = name;
    i.Path = "/in";
    i.Size = size;
    i.Time = time;
    i.Owner = "alice";
    i.Group = "staff";
    i.UserRead = i.UserWrite = i.GroupRead = i.OtherRead = true;
    return i;
}

} // namespace

TEST(DirList, NewItemListsWithInitialValues) {
    TDirList list;
    list.Add();
    EXPECT_EQ(list.AsText(QDate(2024, 5, 1)),
              QString("----------   1                          0 Dec 30  1899 \r\n"));
}

TEST(DirList, EmptyList) {
    TDirList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.AsText(), QString());
    EXPECT_EQ(list.AsXML(), QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DirList />\n"));
}

TEST(DirList, AsTextLines) {
    const QDate today(2024, 3, 15);
    struct Case {
        const char* what;
        void (*fill)(TDirListItem&);
        const char* line;
    } cases[] = {
        {"recent file",
         [](TDirListItem& i) {
             i.Name = "a.txt";
             i.Size = 1234;
             i.Time = at(2024, 3, 14, 9, 5);
             i.Owner = "alice";
             i.Group = "staff";
             i.UserRead = i.UserWrite = i.GroupRead = i.OtherRead = true;
         },
         "-rw-r--r--   1    alice    staff     1234 Mar 14 09:05  a.txt"},
        {"old file",
         [](TDirListItem& i) {
             i.Name = "old.log";
             i.Size = 7;
             i.Time = at(2019, 11, 2, 23, 59);
             i.Owner = "bob";
             i.Group = "bob";
             i.UserRead = true;
         },
         "-r--------   1      bob      bob        7 Nov 02  2019 old.log"},
        {"directory drwx---r-x",
         [](TDirListItem& i) {
             i.Name = "sub";
             i.IsDir = true;
             i.SubElems = 3;
             i.Time = at(2024, 3, 15, 0, 0);
             i.UserRead = i.UserWrite = i.UserExe = true;
             i.OtherRead = i.OtherExe = true;
         },
         "drwx---r-x   3                          0 Mar 15 00:00  sub"},
        {"every flag",
         [](TDirListItem& i) {
             i.Name = "x";
             i.Time = at(2024, 1, 1, 12, 30);
             i.UserRead = i.UserWrite = i.UserExe = i.GroupRead = i.GroupWrite = i.GroupExe = true;
             i.OtherRead = i.OtherWrite = i.OtherExe = true;
         },
         "-rwxrwxrwx   1                          0 Jan 01 12:30  x"},
        {"long owner shifts the line",
         [](TDirListItem& i) {
             i.Name = "n";
             i.Owner = "0123456789";
             i.Group = "g";
             i.Time = at(2010, 7, 4);
         },
         "----------   1 0123456789        g        0 Jul 04  2010 n"},
        {"wide numbers are not cut",
         [](TDirListItem& i) {
             i.Name = "big";
             i.Size = 5368709120LL;
             i.SubElems = 123456;
             i.Time = at(2010, 7, 4);
         },
         "----------123456                   5368709120 Jul 04  2010 big"},
        {"future date counts as recent",
         [](TDirListItem& i) {
             i.Name = "f";
             i.Time = at(2031, 6, 1, 8, 0);
         },
         "----------   1                          0 Jun 01 08:00  f"},
        {"non-ASCII names and owners",
         [](TDirListItem& i) {
             i.Name = "größe.txt";
             i.Owner = "jürgen";
             i.Time = at(2015, 2, 3);
         },
         "----------   1   jürgen                 0 Feb 03  2015 größe.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDirList list;
        c.fill(list.Add());
        EXPECT_EQ(list.AsText(today), QString::fromUtf8(c.line) + "\r\n");
    }
}

TEST(DirList, AsTextJoinsItemsInOrder) {
    TDirList list;
    fileItem(list, "one", 1, at(2024, 3, 1, 10, 0));
    fileItem(list, "two", 2, at(2001, 1, 1));
    EXPECT_EQ(list.AsText(QDate(2024, 3, 15)),
              QString("-rw-r--r--   1    alice    staff        1 Mar 01 10:00  one\r\n"
                      "-rw-r--r--   1    alice    staff        2 Jan 01  2001 two\r\n"));
}

TEST(DirList, SixMonthBoundary) {
    struct Case {
        QDate today, date;
        bool recent;
    } cases[] = {
        {{2024, 3, 15}, {2024, 3, 15}, true},  // today
        {{2024, 3, 15}, {2023, 9, 15}, true},  // exactly six months ago, across the year
        {{2024, 3, 15}, {2023, 9, 14}, false}, // a day earlier
        {{2024, 8, 20}, {2024, 2, 20}, true},  // same year
        {{2024, 8, 20}, {2024, 2, 19}, false},
        {{2024, 6, 10}, {2023, 12, 10}, true}, // month 6 goes back a year
        {{2024, 7, 10}, {2024, 1, 10}, true},  // month 7 stays in the year
        {{2024, 7, 10}, {2024, 1, 9}, false},
        {{2024, 8, 31}, {2024, 2, 29}, false}, // the threshold "Feb 31" is compared as a number
        {{2024, 8, 31}, {2024, 3, 1}, true},
        {{2024, 3, 15}, {2099, 1, 1}, true}, // the future
        {{2024, 3, 15}, {1899, 12, 30}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.today.toString(Qt::ISODate) + " " + c.date.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(TDirList::IsRecentDate(dateValue(c.date.year(), c.date.month(), c.date.day(), 13), c.today),
                  c.recent);
        // The same rule decides the listing's form: time for recent entries, year for older ones.
        TDirList list;
        list.Add().Time = dateValue(c.date.year(), c.date.month(), c.date.day(), 13);
        EXPECT_EQ(list.AsText(c.today).contains(" 13:00  "), c.recent);
    }
}

TEST(DirList, TwoDigits) {
    struct Case {
        int n;
        const char* text;
    } cases[] = {{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {99, "99"}};
    for (const auto& c : cases)
        EXPECT_EQ(TDirList::TwoDigits(c.n), QString(c.text));
}

TEST(DirList, AsXMLGolden) {
    TDirList list;
    TDirListItem& a = fileItem(list, "a&b <1>.txt", 1234, 45000.123456789);
    a.SubElems = 1;
    TDirListItem& d = list.Add();
    d.Name = "sub";
    d.IsDir = true;
    d.UserExe = true;
    const QString expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<DirList>\n"
                             "\t<TDirListItem>\n"
                             "\t\t<Name>a&amp;b &lt;1&gt;.txt</Name>\n"
                             "\t\t<Path>/in</Path>\n"
                             "\t\t<Size>1234</Size>\n"
                             "\t\t<IsDir>False</IsDir>\n"
                             "\t\t<SubElems>1</SubElems>\n"
                             "\t\t<Time>45000.1</Time>\n"
                             "\t\t<Owner>alice</Owner>\n"
                             "\t\t<Group>staff</Group>\n"
                             "\t\t<UserRead>True</UserRead>\n"
                             "\t\t<UserWrite>True</UserWrite>\n"
                             "\t\t<UserExe>False</UserExe>\n"
                             "\t\t<GroupRead>True</GroupRead>\n"
                             "\t\t<GroupWrite>False</GroupWrite>\n"
                             "\t\t<GroupExe>False</GroupExe>\n"
                             "\t\t<OtherRead>True</OtherRead>\n"
                             "\t\t<OtherWrite>False</OtherWrite>\n"
                             "\t\t<OtherExe>False</OtherExe>\n"
                             "\t</TDirListItem>\n"
                             "\t<TDirListItem>\n"
                             "\t\t<Name>sub</Name>\n"
                             "\t\t<IsDir>True</IsDir>\n"
                             "\t\t<SubElems>1</SubElems>\n"
                             "\t\t<UserRead>False</UserRead>\n"
                             "\t\t<UserWrite>False</UserWrite>\n"
                             "\t\t<UserExe>True</UserExe>\n"
                             "\t\t<GroupRead>False</GroupRead>\n"
                             "\t\t<GroupWrite>False</GroupWrite>\n"
                             "\t\t<GroupExe>False</GroupExe>\n"
                             "\t\t<OtherRead>False</OtherRead>\n"
                             "\t\t<OtherWrite>False</OtherWrite>\n"
                             "\t\t<OtherExe>False</OtherExe>\n"
                             "\t</TDirListItem>\n"
                             "</DirList>\n";
    EXPECT_EQ(list.AsXML(), expected);
}

TEST(DirList, XMLTimeHasSixSignificantDigits) {
    struct Case {
        double time;
        const char* text;
    } cases[] = {
        {46369.38037530093, "46369.4"}, // the present era: the day and one decimal of it
        {45000.5, "45000.5"},
        {45000.0, "45000"},             // no trailing decimal mark
        {45000.96, "45001"},            // rounding carries into the day
        {36526.000694444, "36526"},
        {0.1, "0.1"},
        {1e-7, "0.0000001"},            // never an exponent
        {0.000123456789, "0.000123457"},
        {1234567.8, "1234570"},
        {-1.25, "-1.25"},
        {-693593.75, "-693594"},
    };
    for (const auto& c : cases) {
        TDirList list;
        list.Add().Time = c.time;
        const QString xml = list.AsXML();
        EXPECT_EQ(xml.section("<Time>", 1).section("</Time>", 0, 0), QString(c.text)) << c.time;
        TDirList back;
        back.SetFromXML(xml);
        EXPECT_EQ(back.Items(0).Time, QString(c.text).toDouble()) << c.time;
    }
    TDirList zero;
    zero.Add();
    EXPECT_FALSE(zero.AsXML().contains("<Time>"));
    EXPECT_FALSE(zero.AsXML().contains("<Size>"));
    EXPECT_FALSE(zero.AsXML().contains("<Name>"));
    EXPECT_FALSE(zero.AsXML().contains("FullName"));
}

TEST(DirList, XMLRoundTripKeepsEveryField) {
    TDirList list;
    // A time of six significant digits, as the XML keeps it.
    TDirListItem& a = fileItem(list, "ünïcode & \"quotes\" 'x'", 5368709120LL, 45123.5);
    a.IsDir = true;
    a.SubElems = 42;
    a.UserExe = a.GroupWrite = a.OtherExe = true;
    a.Path = "/deep/path";
    TDirListItem& b = list.Add();
    b.Name = "  spaced  ";
    b.Size = -1;
    const QString xml = list.AsXML();

    TDirList back;
    back.Add().Name = "replaced";
    EXPECT_TRUE(back.SetFromXML(xml));
    ASSERT_EQ(back.Count(), 2);
    for (int k = 0; k < 2; ++k) {
        for (const auto& p : TDirListItem::publishedProperties())
            EXPECT_EQ(p.get(back.Items(k)), p.get(list.Items(k))) << k << " " << p.name;
    }
    EXPECT_EQ(back.AsXML(), xml);
}

TEST(DirList, SetFromXMLRejectsOtherDocuments) {
    const char* bad[] = {
        "",
        "not xml",
        "<?xml version=\"1.0\"?><Other/>",
        "<DirList><Something/></DirList>",
        "<DirList><TDirListItem><Size>12x</Size></TDirListItem></DirList>",
        "<DirList><TDirListItem><IsDir>maybe</IsDir></TDirListItem></DirList>",
        "<DirList><TDirListItem><Time>soon</Time></TDirListItem></DirList>",
        "<DirList><TDirListItem>",
    };
    for (const char* xml : bad) {
        TDirList list;
        list.Add().Name = "kept";
        EXPECT_THROW(list.SetFromXML(QString::fromUtf8(xml)), ScriptError) << xml;
        ASSERT_EQ(list.Count(), 1) << xml;
        EXPECT_EQ(list.Items(0).Name, QString("kept"));
    }
}

TEST(DirList, ItemsAndIndexErrors) {
    TDirList list;
    for (const char* n : {"first", "second", "third"})
        list.Add().Name = n;
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(2).Name, QString("third"));
    for (int bad : {3, -1, 1000}) {
        try {
            list.Items(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.className(), QString("EListError"));
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
    // Items keep their address while others are added.
    TDirListItem* first = &list.Items(0);
    for (int i = 0; i < 100; ++i)
        list.Add();
    EXPECT_EQ(first, &list.Items(0));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(DirList, AssignCopiesEveryField) {
    TDirList src;
    TDirListItem& s = fileItem(src, "a", 10, 45000.25);
    s.IsDir = true;
    s.SubElems = 7;
    s.UserExe = s.GroupWrite = s.GroupExe = s.OtherWrite = s.OtherExe = true;
    TDirListItem& t = fileItem(src, "b", 20, 1.5);

    TDirListItem copy;
    copy.Assign(s);
    for (const auto& p : TDirListItem::publishedProperties())
        EXPECT_EQ(p.get(copy), p.get(s)) << p.name;

    TDirList dst;
    dst.Add().Name = "gone";
    dst.Assign(src);
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_EQ(dst.AsXML(), src.AsXML());
    EXPECT_EQ(dst.AsText(QDate(2024, 1, 1)), src.AsText(QDate(2024, 1, 1)));
    // The copies stand on their own.
    t.Name = "changed";
    EXPECT_EQ(dst.Items(1).Name, QString("b"));
    EXPECT_NE(&dst.Items(0), &src.Items(0));
    dst.Assign(dst);
    EXPECT_EQ(dst.Count(), 2);
}

TEST(DirList, FullName) {
    struct Case {
        QString path, name, full;
    } cases[] = {
        {"/in", "a.txt", "/in/a.txt"}, {"", "a.txt", "/a.txt"}, {"/", "x", "//x"}, {"/in", "", "/in/"}};
    for (const auto& c : cases) {
        TDirListItem i;
        i.Path = c.path;
        i.Name = c.name;
        EXPECT_EQ(i.FullName(), c.full);
    }
}

TEST(DirList, PublishedPropertiesInDeclarationOrder) {
    const char* expected[] = {"Name",       "Path",     "Size",      "IsDir",      "SubElems", "Time",
                              "Owner",      "Group",    "UserRead",  "UserWrite",  "UserExe",  "GroupRead",
                              "GroupWrite", "GroupExe", "OtherRead", "OtherWrite", "OtherExe", "FullName"};
    const auto props = TDirListItem::publishedProperties();
    ASSERT_EQ(props.size(), std::size(expected));
    for (size_t k = 0; k < props.size(); ++k) {
        EXPECT_STREQ(props[k].name, expected[k]);
        EXPECT_EQ(props[k].writable, k + 1 < props.size());
    }
    // Each setter reaches its own field only.
    TDirListItem i;
    props[2].set(i, QVariant(qint64(99)));
    props[13].set(i, QVariant(true));
    EXPECT_EQ(i.Size, 99);
    EXPECT_TRUE(i.GroupExe);
    EXPECT_FALSE(i.GroupWrite);
    EXPECT_FALSE(i.OtherRead);
}
