// The data set's cursor and editing: Bof and Eof, where new records go,
// what Close keeps, the errors, and the notifications of data controls.
#include "DataFixtures.h"

#include "engine/modules/data/DataLink.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/modules/data/TFields.h"

using namespace datatest;
using mb::FieldType;
using mb::Variant;

namespace {

// Builds a set with one string column L of size 5 holding n rows "a", "b", ... in order, then
// calls First so each test starts on the first record; for n = 0 that leaves both Bof and Eof set.
std::unique_ptr<mb::TDataSet> letters(int n) {
    auto ds = makeDataSet({{"L", FieldType::ftString, 5}});
    for (int i = 0; i < n; ++i)
        appendRow(*ds, {Variant(QString(QChar(u'a' + i)))});
    ds->First();
    return ds;
}

// Gives two letters, B or - for Bof and then E or - for Eof; on the first of three records this
// gives "B-".
QString flags(const mb::TDataSet& ds) {
    return QString::fromLatin1(ds.Bof() ? "B" : "-") + QString::fromLatin1(ds.Eof() ? "E" : "-");
}

// Reads L as text; on an empty set the expected strings show it gives empty text, so a step's
// entry is the flags and a space alone, e.g. "BE ".
QString current(mb::TDataSet& ds) {
    return ds.FieldByName("L").AsString();
}

// Moves never go past the ends: Next on the last record keeps that record and sets Eof, and Prior
// on the first keeps it and sets Bof. With one record, Next gives "-E a" (Bof cleared, still on a)
// and a second Next changes nothing.
TEST(DataSet, BofAndEofOnNoneOneAndManyRecords) {
    // Steps: F First, L Last, N Next, P Prior; after each: flags and record.
    struct Case {
        int records;
        const char* steps;
        QStringList expected;
    } cases[] = {
        {0, "NPFL", {"BE ", "BE ", "BE ", "BE "}},
        {1, "NNPPL", {"-E a", "-E a", "B- a", "B- a", "-E a"}},
        {3, "NNNNPFP", {"-- b", "-- c", "-E c", "-E c", "-- b", "B- a", "B- a"}},
        {3, "LNPPPP", {"-E c", "-E c", "-- b", "-- a", "B- a", "B- a"}},
    };
    for (const Case& c : cases) {
        auto ds = letters(c.records);
        // After filling, First leaves Bof set, and Eof is set as well only when there are no
        // records.
        EXPECT_EQ(flags(*ds), c.records == 0 ? "BE" : "B-");
        QStringList seen;
        for (const char* s = c.steps; *s != 0; ++s) {
            // Any letter other than F, L, N and P moves nothing but still adds an entry to seen.
            switch (*s) {
            case 'F':
                ds->First();
                break;
            case 'L':
                ds->Last();
                break;
            case 'N':
                ds->Next();
                break;
            case 'P':
                ds->Prior();
                break;
            }
            seen << flags(*ds) + u' ' + current(*ds);
        }
        // Naming the record count and the step string tells which case failed.
        EXPECT_EQ(seen, c.expected) << c.records << " " << c.steps;
        EXPECT_EQ(ds->IsEmpty(), c.records == 0);
    }
}

TEST(DataSet, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd) {
    auto ds = letters(3);
    ds->Next(); // b
    // Insert puts the new record before the current one, b, so x lands between a and b; after Post
    // the cursor stays on the new record.
    ds->Insert();
    ds->FieldByName("L").SetAsString(QStringLiteral("x"));
    ds->Post();
    EXPECT_EQ(current(*ds), "x");
    // Append adds at the end whatever the current record is.
    ds->Append();
    ds->FieldByName("L").SetAsString(QStringLiteral("y"));
    ds->Post();
    EXPECT_EQ(current(*ds), "y");
    EXPECT_EQ(column(*ds, "L"), (QStringList{"a", "x", "b", "c", "y"}));

    // A cancelled insert leaves no record and the cursor where it was.
    ds->First();
    ds->Next();
    // The cursor is on x, the second record, when this insert starts.
    ds->Insert();
    ds->FieldByName("L").SetAsString(QStringLiteral("z"));
    // Cancel drops the unposted record, so the count stays 5 and the cursor returns to x.
    ds->Cancel();
    EXPECT_EQ(current(*ds), "x");
    EXPECT_EQ(column(*ds, "L").size(), 5);
}

TEST(DataSet, DeleteMovesToTheFollowingRecordOrTheLast) {
    auto ds = letters(3);
    ds->Next();
    // Deleting b moves to the record after it, c; deleting c, now the last, falls back to the new
    // last record a; deleting a empties the set.
    ds->Delete();
    EXPECT_EQ(current(*ds), "c");
    ds->Delete();
    EXPECT_EQ(current(*ds), "a");
    ds->Delete();
    EXPECT_EQ(flags(*ds), "BE");
    // A further Delete on the empty set raises rather than doing nothing.
    EXPECT_EQ(raised([&] { ds->Delete(); }),
              "EDatabaseError: Cannot perform this operation on an empty dataset");
}

TEST(DataSet, EditKeepsTheOldValueUntilPosted) {
    auto ds = letters(2);
    mb::TField& l = ds->FieldByName("L");
    ds->Edit();
    l.SetAsString(QStringLiteral("new"));
    // While editing, OldValue still holds the stored a and AsString the new text; Cancel then
    // restores a.
    EXPECT_EQ(l.OldValue().toString(), "a");
    EXPECT_EQ(l.AsString(), "new");
    ds->Cancel();
    EXPECT_EQ(l.AsString(), "a");

    // Moving while editing posts first.
    ds->Edit();
    l.SetAsString(QStringLiteral("A"));
    // Next from Edit posts the change before moving, so A is kept and the state returns to Browse.
    ds->Next();
    EXPECT_EQ(ds->State(), mb::DataSetState::Browse);
    EXPECT_EQ(column(*ds, "L"), (QStringList{"A", "b"}));

    // An append that nobody filled in is dropped by a move; Edit on an
    // empty set inserts.
    ds->Append();
    ds->First();
    EXPECT_EQ(column(*ds, "L").size(), 2);
    auto empty = letters(0);
    empty->Edit();
    EXPECT_EQ(empty->State(), mb::DataSetState::Insert);
}

TEST(DataSet, RequiredFieldsAndAutoIncrementOnPost) {
    // Name is required, its fourth item being true, and Id is auto-increment.
    auto ds = makeDataSet({{"Id", FieldType::ftAutoInc}, {"Name", FieldType::ftString, 10, true}});
    ds->FieldByName("Name").DisplayLabel = QStringLiteral("Customer");
    ds->Append();
    // The error names the field by its DisplayLabel, Customer, and the failed Post leaves the set
    // in Insert so the record can still be completed.
    EXPECT_EQ(raised([&] { ds->Post(); }), "EDatabaseError: Field 'Customer' must have a value");
    EXPECT_EQ(ds->State(), mb::DataSetState::Insert);
    ds->FieldByName("Name").SetAsString(QStringLiteral("one"));
    ds->Post();
    // Blank Ids get the next number, 1 and 2; the written 10 is kept, and the next blank gets 11,
    // so numbering goes on after it.
    appendRow(*ds, {Variant(), Variant("two")});
    appendRow(*ds, {Variant(10), Variant("ten")});
    appendRow(*ds, {Variant(), Variant("eleven")});
    EXPECT_EQ(column(*ds, "Id"), (QStringList{"1", "2", "10", "11"}));
}

TEST(DataSet, CloseKeepsTheRecordsAndNewDefinitionsStartEmpty) {
    auto ds = letters(2);
    ds->Edit();
    ds->FieldByName("L").SetAsString(QStringLiteral("lost"));
    // Close drops the unposted edit: after Open the values are a and b, not lost.
    ds->Close();
    // While the set is closed, even reading a field raises.
    EXPECT_EQ(raised([&] { ds->FieldByName("L").AsString(); }),
              "EDatabaseError: Cannot perform this operation on a closed dataset");
    ds->Open();
    EXPECT_EQ(column(*ds, "L"), (QStringList{"a", "b"}));

    ds->Close();
    // Definitions change only while closed; opening with a new one gives an empty set with both
    // fields.
    ds->FieldDefs().Add(QStringLiteral("N"), FieldType::ftInteger, 0, false);
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->GetFieldNames(), (QStringList{"L", "N"}));
}

TEST(DataSet, ErrorTexts) {
    auto ds = letters(1);
    mb::TDataSet closed;
    // This X makes the later Add of lower-case x a duplicate, so definition names are compared
    // without regard to case.
    closed.FieldDefs().Add(QStringLiteral("X"), FieldType::ftInteger, 0, false);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {"write in browse", [&] { ds->FieldByName("L").SetAsString(QStringLiteral("x")); },
         "EDatabaseError: Dataset not in edit or insert mode"},
        {"move a closed set", [&] { closed.Next(); },
         "EDatabaseError: Cannot perform this operation on a closed dataset"},
        {"append to a closed set", [&] { closed.Append(); },
         "EDatabaseError: Cannot perform this operation on a closed dataset"},
        {"define while open",
         [&] { ds->FieldDefs().Add(QStringLiteral("Y"), FieldType::ftInteger, 0, false); },
         "EDatabaseError: Cannot perform this operation on an open dataset"},
        {"clear definitions while open", [&] { ds->FieldDefs().Clear(); },
         "EDatabaseError: Cannot perform this operation on an open dataset"},
        {"rename a definition while open", [&] { ds->FieldDefs().Items(0)->SetName(QStringLiteral("Z")); },
         "EDatabaseError: Cannot perform this operation on an open dataset"},
        {"FieldByName", [&] { ds->FieldByName(QStringLiteral("Nope")); },
         "EDatabaseError: Field 'Nope' not found"},
        {"FieldDefs.Find", [&] { ds->FieldDefs().Find(QStringLiteral("Nope")); },
         "EDatabaseError: Field 'Nope' not found"},
        {"duplicate definition",
         [&] { closed.FieldDefs().Add(QStringLiteral("x"), FieldType::ftString, 1, false); },
         "EDatabaseError: Duplicate field name 'x'"},
        {"definition past the end", [&] { ds->FieldDefs().Items(1); },
         "EListError: List index out of bounds (1)"},
        {"field past the end", [&] { ds->Fields().Fields(-1); }, "EListError: List index out of bounds (-1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.call), c.error) << c.what;
    // After every refused call, the open set still has field L with its value a.
    EXPECT_EQ(ds->FieldByName("L").AsString(), "a");
}

// Counts the data-changed notifications that reach a link through its data source.
class CountingLink : public mb::DataLink {
public:
    int changes = 0;
    void dataChanged() override { ++changes; }
};

TEST(DataSet, DisabledControlsCatchUpOnceAtTheLastEnable) {
    auto ds = letters(3);
    mb::TDataSource source;
    source.SetDataSet(ds.get());
    CountingLink link;
    link.setSource(&source);
    EXPECT_EQ(link.dataSet(), ds.get());
    // Zeroed after attaching, so only the moves below are counted.
    link.changes = 0;
    // Disables nest: two calls need two EnableControls before anything is sent, and the moves made
    // in between are reported as one change.
    ds->DisableControls();
    ds->DisableControls();
    ds->Next();
    ds->Last();
    ds->EnableControls();
    EXPECT_EQ(link.changes, 0);
    ds->EnableControls();
    EXPECT_EQ(link.changes, 1);
    ds->EnableControls(); // one too many: nothing
    EXPECT_EQ(link.changes, 1);
    // The surplus enable did not leave the count below zero, so a move notifies at once again.
    ds->Prior();
    EXPECT_EQ(link.changes, 2);
    // A disabled source tells nothing; a freed data set leaves the source empty.
    source.SetEnabled(false);
    link.changes = 0;
    ds->First();
    EXPECT_EQ(link.changes, 0);
    // While the source is disabled, the link also reports no data set.
    EXPECT_EQ(link.dataSet(), nullptr);
    source.SetEnabled(true);
    ds.reset();
    // Freeing the data set clears it from the source and leaves the link inactive.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.active());
}

} // namespace
