// Finding records: filter texts, Locate, the Find calls and bookmarks.
#include "DataFixtures.h"

#include "shared/locale/FormatSettings.h"

using namespace datatest;
using mb::FieldType;
using mb::Variant;

namespace {

// Each test gets a fresh five-field data set with four records, in the order apple, Banana,
// blueberry and cherry. Banana's and cherry's Note is Null, and so is cherry's Qty, which is why
// several cases below leave cherry out.
class Search : public ::testing::Test {
protected:
    void SetUp() override {
        // English settings are set before the data set is built and reset in TearDown, so every
        // test here parses and shows values under the same settings and leaves none behind for
        // later tests.
        mb::setFormatSettings(mb::FormatSettings::english());
        ds = makeDataSet({{"Name", FieldType::ftString, 20},
                          {"Qty", FieldType::ftInteger},
                          {"Unit Price", FieldType::ftFloat},
                          {"Note", FieldType::ftString, 20},
                          {"Paid", FieldType::ftBoolean}},
                         {{Variant("apple"), Variant(3), Variant(0.5), Variant("ripe"), Variant(true)},
                          {Variant("Banana"), Variant(1), Variant(0.25), Variant(), Variant(false)},
                          {Variant("blueberry"), Variant(12), Variant(4.0), Variant("box"), Variant(true)},
                          {Variant("cherry"), Variant(), Variant(8.5), Variant(), Variant(false)}});
    }
    void TearDown() override { mb::resetFormatSettings(); }

    // Returns the Name of each record the view shows once the text and options are in effect.
    // Options 0 gives the default compare: case-sensitive, with a trailing * matching any rest, as
    // the cases in FilterTexts show.
    QStringList filtered(const QString& text, int options = 0) {
        // The filter is switched off first so the options and text change while no filter is in
        // effect. Switching it back on applies both at once; the next test shows that a bad text
        // set while the filter is on raises straight away.
        ds->SetFiltered(false);
        ds->SetFilterOptions(options);
        ds->SetFilter(text);
        ds->SetFiltered(true);
        return column(*ds, "Name");
    }

    std::unique_ptr<mb::TDataSet> ds;
};

// Cherry's Null Qty passes no comparison, so "Qty <> 1" leaves it out. "Qty > 2.5" compares
// integers with a decimal: 3 and 12 pass, 1 does not. 'b*' is a prefix match. Case-sensitive it
// skips Banana, and with foNoPartialCompare it matches nothing. "Name < 'b'" keeps Banana because
// 'B' orders before 'b'. Brackets quote a field name with a space, a doubled quote stands for one
// quote inside a string, and an all-blank text shows every record.
TEST_F(Search, FilterTexts) {
    struct Case {
        const char* text;
        int options;
        QStringList names;
    } cases[] = {
        {"Qty > 2", 0, {"apple", "blueberry"}},
        {"qty>=3 AND qty<=3", 0, {"apple"}},
        {"Qty > 2.5", 0, {"apple", "blueberry"}},
        {"Qty <> 1", 0, {"apple", "blueberry"}},
        {"Name = 'b*'", 0, {"blueberry"}},
        {"Name = 'b*'", mb::foCaseInsensitive, {"Banana", "blueberry"}},
        {"Name = 'b*'", mb::foNoPartialCompare, {}},
        {"Name <> 'b*'", 0, {"apple", "Banana", "cherry"}},
        {"Name = 'APPLE'", mb::foCaseInsensitive, {"apple"}},
        {"Name < 'b'", 0, {"apple", "Banana"}},
        {"Note is null", 0, {"Banana", "cherry"}},
        {"Note IS NOT NULL", 0, {"apple", "blueberry"}},
        {"not (Qty > 2) or [Unit Price] >= 8", 0, {"Banana", "cherry"}},
        {"(Name = 'apple' or Name = 'cherry') and not Note is null", 0, {"apple"}},
        {"Paid = 'True'", 0, {"apple", "blueberry"}},
        {"Note = 'it''s'", 0, {}},
        {"  ", 0, {"apple", "Banana", "blueberry", "cherry"}},
    };
    // The failure message names both the text and the options, since some texts appear with
    // several options.
    for (const Case& c : cases)
        EXPECT_EQ(filtered(QString::fromLatin1(c.text), c.options), c.names) << c.text << " " << c.options;
}

// The filter "Qty = 1", showing only Banana, is switched on first. Each bad text then raises from
// SetFilter itself, and both Filter() and the rows still hold the old filter. An unknown field
// raises field-not-found instead of invalid-filter.
TEST_F(Search, AFilterThatDoesNotParseRaisesWhenItTakesEffectAndChangesNothing) {
    ASSERT_EQ(filtered(QStringLiteral("Qty = 1")), QStringList{"Banana"});
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"Qty >", "EDatabaseError: Invalid filter: Qty >"},
        {"Qty ~ 3", "EDatabaseError: Invalid filter: Qty ~ 3"},
        {"(Qty = 1", "EDatabaseError: Invalid filter: (Qty = 1"},
        {"Name = 'open", "EDatabaseError: Invalid filter: Name = 'open"},
        {"Qty = 'many'", "EDatabaseError: Invalid filter: Qty = 'many'"},
        {"Qty = 1 Qty", "EDatabaseError: Invalid filter: Qty = 1 Qty"},
        {"Missing = 1", "EDatabaseError: Field 'Missing' not found"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised([&] { ds->SetFilter(QString::fromLatin1(c.text)); }), c.error) << c.text;
        EXPECT_EQ(ds->Filter(), "Qty = 1");
        EXPECT_EQ(column(*ds, "Name"), QStringList{"Banana"});
    }
    // Set while the filter is off, it raises once it is switched on.
    ds->SetFiltered(false);
    // With the filter off, the bad text is stored without raising. The parse error only comes out
    // when the filter is switched on, which leaves Filtered false. FindFirst applies the stored
    // text even though the view is unfiltered, so it raises the same error.
    ds->SetFilter(QStringLiteral("Qty >"));
    EXPECT_EQ(raised([&] { ds->SetFiltered(true); }), "EDatabaseError: Invalid filter: Qty >");
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(raised([&] { ds->FindFirst(); }), "EDatabaseError: Invalid filter: Qty >");
}

// After "Qty > 2" the cursor is on apple. Setting its Qty to 0 takes apple out of the view, and
// the cursor moves on to blueberry. The appended date passes the filter and joins at the end.
// Unfiltered, all five records are back.
TEST_F(Search, EditedRecordsLeaveAndJoinTheFilteredView) {
    ASSERT_EQ(filtered(QStringLiteral("Qty > 2")), (QStringList{"apple", "blueberry"}));
    ds->First();
    ds->Edit();
    ds->FieldByName("Qty").SetAsInteger(0);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "blueberry");
    ds->Append();
    ds->FieldByName("Name").SetAsString(QStringLiteral("date"));
    ds->FieldByName("Qty").SetAsInteger(5);
    ds->Post();
    EXPECT_EQ(column(*ds, "Name"), (QStringList{"blueberry", "date"}));
    ds->SetFiltered(false);
    EXPECT_EQ(column(*ds, "Name").size(), 5);
}

// The filter text is set but never switched on, yet each Find call moves only among records that
// pass it: apple, Banana and blueberry, since cherry's Null Qty fails ">= 1". A FindNext past the
// last passing record returns false and leaves the cursor where it was.
TEST_F(Search, FindMovesToWhatTheFilterAcceptsWhetherFilteredOrNot) {
    ds->SetFilter(QStringLiteral("Qty >= 1"));
    ASSERT_FALSE(ds->Filtered());
    QStringList seen;
    auto step = [&](bool found) { seen << (found ? "+" : "-") + ds->FieldByName("Name").AsString(); };
    step(ds->FindFirst());
    step(ds->FindNext());
    step(ds->FindNext());
    step(ds->FindNext()); // none after blueberry: stays
    step(ds->FindLast());
    step(ds->FindPrior());
    EXPECT_EQ(seen, (QStringList{"+apple", "+Banana", "+blueberry", "-blueberry", "+blueberry", "+Banana"}));
}

// Each case starts on blueberry, reached by Last and then Prior. A failed Locate must leave the
// cursor there. Several fields are separated by semicolons, spaces after them are allowed, and the
// values list matches the fields in order. The text "12" finds the integer 12, and a Null Variant
// finds cherry's Null Qty.
TEST_F(Search, LocateByOneOrSeveralKeys) {
    struct Case {
        const char* fields;
        Variant values;
        int options;
        const char* found; // "" when nothing is found (the cursor stays)
    } cases[] = {
        {"Name", Variant("cherry"), 0, "cherry"},
        {"Name", Variant("CHERRY"), 0, ""},
        {"Name", Variant("CHERRY"), mb::loCaseInsensitive, "cherry"},
        {"Name", Variant("blue"), 0, ""},
        {"Name", Variant("blue"), mb::loPartialKey, "blueberry"},
        {"Name", Variant("BA"), mb::loPartialKey | mb::loCaseInsensitive, "Banana"},
        {"Qty", Variant("12"), 0, "blueberry"},
        {"Qty", Variant(), 0, "cherry"},
        {"Name;Qty", Variant::fromList({Variant("apple"), Variant(3)}), 0, "apple"},
        {"Name; Qty", Variant::fromList({Variant("apple"), Variant(4)}), 0, ""},
        {"Paid;Note", Variant::fromList({Variant(false), Variant()}), 0, "Banana"},
        {"Unit Price", Variant(8.5), 0, "cherry"},
    };
    for (const Case& c : cases) {
        ds->Last();
        ds->Prior(); // blueberry
        const bool found = ds->Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, *c.found != 0) << c.fields;
        EXPECT_EQ(ds->FieldByName("Name").AsString(), *c.found != 0 ? c.found : "blueberry") << c.fields;
    }
    // An unknown name anywhere in the field list raises before any record is compared.
    EXPECT_EQ(raised([&] { ds->Locate(QStringLiteral("Name;Nope"), Variant(), 0); }),
              "EDatabaseError: Field 'Nope' not found");
}

// The mark on Banana must still find it after "aaa" is inserted at the front and "zzz" is appended
// after it.
TEST_F(Search, BookmarksSurviveInsertsAndNotDeletes) {
    ds->Next(); // Banana
    const Variant mark = ds->GetBookmark();
    ds->First();
    ds->Insert();
    ds->FieldByName("Name").SetAsString(QStringLiteral("aaa"));
    ds->Post();
    appendRow(*ds, {Variant("zzz")});
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "Banana");

    // A bookmark taken while inserting holds once the record is posted.
    ds->Append();
    const Variant newMark = ds->GetBookmark();
    ds->FieldByName("Name").SetAsString(QStringLiteral("new"));
    // First is called while the append is still open. The record is kept, since the bookmark taken
    // before its fields were set then lands on "new".
    ds->First();
    ds->GotoBookmark(newMark);
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "new");

    ds->GotoBookmark(mark);
    // After the marked record is deleted, its bookmark gives the same error as a bookmark from
    // another data set or a plain integer Variant.
    ds->Delete();
    const QString notFound = QStringLiteral("EDatabaseError: Record not found");
    EXPECT_EQ(raised([&] { ds->GotoBookmark(mark); }), notFound);
    auto other = makeDataSet({{"Name", FieldType::ftString, 5}}, {{Variant("x")}});
    EXPECT_EQ(raised([&] { ds->GotoBookmark(other->GetBookmark()); }), notFound);
    EXPECT_EQ(raised([&] { ds->GotoBookmark(Variant(7)); }), notFound);
    // A record the filter hides cannot be reached either.
    ds->First();
    // "aaa" is first at this point. Once the filter hides it, GotoBookmark raises and the cursor
    // stays on cherry, the only record shown.
    const Variant first = ds->GetBookmark();
    filtered(QStringLiteral("Name = 'cherry'"));
    EXPECT_EQ(raised([&] { ds->GotoBookmark(first); }), notFound);
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "cherry");
    // An unposted insert's bookmark goes with the cancel.
    ds->Append();
    const Variant cancelled = ds->GetBookmark();
    ds->Cancel();
    EXPECT_EQ(raised([&] { ds->GotoBookmark(cancelled); }), notFound);
}

// Every third record is appended and the rest are inserted i % 7 steps from the first. Every tenth
// pass deletes the first record, so 30 of the 300 go and 270 remain, as asserted below.
TEST_F(Search, EveryBookmarkFindsItsRecordInAnyOrder) {
    // Records appended, inserted before others and deleted, so that the
    // order of the view is not the order they came in.
    auto set = makeDataSet({{"Name", FieldType::ftString, 20}}, {});
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0) {
            appendRow(*set, {Variant(QStringLiteral("r%1").arg(i))});
        } else {
            set->First();
            for (int k = 0; k < i % 7; ++k)
                set->Next();
            set->Insert();
            set->FieldByName("Name").SetAsString(QStringLiteral("r%1").arg(i));
            set->Post();
        }
        if (i % 10 == 9) {
            set->First();
            set->Delete();
        }
    }
    std::vector<std::pair<Variant, QString>> marks;
    for (set->First(); !set->Eof(); set->Next())
        marks.emplace_back(set->GetBookmark(), set->FieldByName("Name").AsString());
    ASSERT_EQ(marks.size(), 270u);
    for (std::size_t k = 0; k < marks.size(); ++k) {
        // Far and near, forwards and backwards.
        const auto& [mark, name] = marks[(k * 97) % marks.size()];
        set->GotoBookmark(mark);
        ASSERT_EQ(set->FieldByName("Name").AsString(), name) << k;
    }
}

} // namespace
