// The records a data set shows follow every change without judging the
// others again: after any mix of appends, inserts, edits, deletes and
// filter switches the rows are what the filter shows of the records in
// their order, the cursor is where each operation puts it, and bookmarks
// still find their records.
#include "DataFixtures.h"

#include "shared/locale/FormatSettings.h"

#include <random>

using namespace datatest;
using mb::FieldType;
using mb::Variant;

namespace {

// One record of the model kept next to the data set: its key field K and its value field V.
struct Rec {
    int key;
    int value;
};

// The data set starts empty with the filter "V > 3" set but off. The model lists every record,
// hidden or not, in the data set's order.
class View : public ::testing::Test {
protected:
    void SetUp() override {
        ds = makeDataSet({{"K", FieldType::ftInteger}, {"V", FieldType::ftInteger}});
        ds->SetFilter(QStringLiteral("V > 3"));
    }

    // Mirrors the filter text set in SetUp: when the filter is on, only values above 3 are shown.
    bool shown(const Rec& r) const { return !ds->Filtered() || r.value > 3; }

    // The keys of the rows, read without moving the cursor.
    std::vector<int> rowKeys() const {
        std::vector<int> keys;
        for (int row = 0; row < ds->rowCount(); ++row)
            keys.push_back(ds->rowValue(row, 0).toInt32());
        return keys;
    }
    // The model's keys passed through shown, in model order. This is what rowKeys must equal after
    // every step.
    std::vector<int> expectedKeys() const {
        std::vector<int> keys;
        for (const Rec& r : model)
            if (shown(r))
                keys.push_back(r.key);
        return keys;
    }
    // -1 stands for an empty view. Keys start at 1, so it never clashes with a real key.
    int currentKey() const { return ds->IsEmpty() ? -1 : ds->FieldByName("K").AsInteger(); }
    // A linear search by key. A missing key records a failure and returns 0, so the step can go on
    // and the ASSERT at the end of the step reports the divergence.
    std::size_t modelIndex(int key) const {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (model[i].key == key)
                return i;
        ADD_FAILURE() << "no record " << key;
        return 0;
    }
    void write(int key, int value) {
        ds->FieldByName("K").SetAsInteger(key);
        ds->FieldByName("V").SetAsInteger(value);
    }

    std::unique_ptr<mb::TDataSet> ds;
    std::vector<Rec> model;
};

// Each step picks one of 12 operations: 0–2 append, 3–4 insert, 5 edit, 6 delete, 7 a cancelled
// insert, 8 a filter switch, 9 Next and 10 Prior. Edit and delete need a current record. When the
// view is empty they fall through to First or Last, as do op 11 and op 8 whenever pick(6) is not
// 0.
TEST_F(View, RowsFollowEveryChangeInOrderThroughTheFilter) {
    // A fixed seed makes every run take the same steps, so a failing step number can be
    // reproduced.
    std::mt19937 random(20240917);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int nextKey = 1;
    for (int step = 0; step < 3000; ++step) {
        const int op = pick(12);
        const int value = pick(8);
        // The row and key are taken before the operation because the expectations compare against
        // where the cursor was.
        const int row = ds->currentRow();
        const int before = currentKey();
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        if (op <= 2) { // append
            const int key = nextKey++;
            ds->Append();
            write(key, value);
            ds->Post();
            model.push_back({key, value});
            if (shown(model.back())) {
                EXPECT_EQ(currentKey(), key);
            }
        } else if (op <= 4) { // insert before the current record
            const int key = nextKey++;
            // An empty view has no current record, so the model takes the new record at its end,
            // among any hidden ones. The data set must do the same.
            const std::size_t at = before < 0 ? model.size() : modelIndex(before);
            ds->Insert();
            write(key, value);
            ds->Post();
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), {key, value});
            if (shown(model[at])) {
                EXPECT_EQ(currentKey(), key);
            } else {
                // A hidden new record leaves the cursor on the same row index, clamped to the last
                // row. For example, row 4 with only 3 rows left gives row 2, and on an empty view
                // the result is -1.
                EXPECT_EQ(ds->currentRow(), std::min(row, ds->rowCount() - 1));
            }
        } else if (op == 5 && before >= 0) { // edit: the record may leave the view
            ds->Edit();
            ds->FieldByName("V").SetAsInteger(value);
            ds->Post();
            Rec& r = model[modelIndex(before)];
            r.value = value;
            if (shown(r)) {
                EXPECT_EQ(currentKey(), before);
            } else {
                EXPECT_EQ(ds->currentRow(), std::min(row, ds->rowCount() - 1));
            }
        } else if (op == 6 && before >= 0) { // delete: the next record comes up
            ds->Delete();
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(modelIndex(before)));
            // The record after the deleted one takes its row. Deleting the last row moves the
            // cursor up to the new last row.
            EXPECT_EQ(ds->currentRow(), std::min(row, ds->rowCount() - 1));
        } else if (op == 7) { // an insert given up leaves nothing
            ds->Insert();
            write(nextKey++, value);
            ds->Cancel();
            EXPECT_EQ(currentKey(), before);
        } else if (op == 8 && pick(6) == 0) {
            ds->SetFiltered(!ds->Filtered());
        } else if (op == 9) {
            ds->Next();
        } else if (op == 10) {
            ds->Prior();
        } else if (pick(2) == 0) {
            ds->First();
        } else {
            ds->Last();
        }
        // An ASSERT, because once the rows differ from the model every later step would be
        // compared against a wrong model.
        ASSERT_EQ(rowKeys(), expectedKeys());
    }
    // Appends and inserts together outweigh deletes, so the set grows large enough to exercise
    // long views.
    EXPECT_GT(model.size(), 200u);
}

TEST_F(View, BookmarksFindTheirRecordsAfterOthersCameAndWent) {
    // V is K % 10, so only keys ending in 4 to 9 pass the filter. The marks go on keys 7, 14, 21,
    // 28, 35, 42 and 49.
    for (int k = 1; k <= 50; ++k)
        appendRow(*ds, {Variant(k), Variant(k % 10)});
    std::vector<std::pair<int, Variant>> marks;
    ds->First();
    while (!ds->Eof()) {
        if (ds->FieldByName("K").AsInteger() % 7 == 0)
            marks.emplace_back(ds->FieldByName("K").AsInteger(), ds->GetBookmark());
        ds->Next();
    }
    // Records come in before and after the marked ones, others go.
    ds->First();
    // Forty records with V 5 go in, each before the record the cursor is on, and two Next calls
    // spread them through the set.
    for (int k = 100; k < 140; ++k) {
        ds->Insert();
        write(k, 5);
        ds->Post();
        ds->Next();
        ds->Next();
    }
    ds->First();
    // Keys that are multiples of 5 but not of 7 are deleted, inserted ones included. Delete
    // already moves to the next record, so Next is called only when nothing was deleted. Key 35
    // stays because it is marked.
    while (!ds->Eof()) {
        if (ds->FieldByName("K").AsInteger() % 5 == 0 && ds->FieldByName("K").AsInteger() % 7 != 0)
            ds->Delete();
        else
            ds->Next();
    }
    for (const auto& [key, mark] : marks) {
        ds->GotoBookmark(mark);
        EXPECT_EQ(currentKey(), key);
    }
    // A marked record that the filter hides is not found, nor a deleted one.
    ds->SetFiltered(true);
    // The filter is now on. Keys 14 (V 4) and 49 (V 9) are still found, while 21 (V 1) and 42 (V
    // 2) are hidden and raise.
    for (const auto& [key, mark] : marks) {
        const QString error = raised([&] { ds->GotoBookmark(mark); });
        EXPECT_EQ(error, key % 10 > 3 ? QString() : QStringLiteral("EDatabaseError: Record not found"))
            << key;
    }
    ds->SetFiltered(false);
    ds->GotoBookmark(marks.front().second);
    ds->Delete();
    EXPECT_EQ(raised([&] { ds->GotoBookmark(marks.front().second); }), "EDatabaseError: Record not found");
}

// The first ids are 1 to 5. Deleting 5 makes the next append get 5 again. Editing 1 to 20 makes
// the next append get 21, which is then edited down to 7. Deleting 20 leaves 7 as the highest, so
// the last append gets 8.
TEST_F(View, AutoIncrementTakesOneAboveTheHighestLeft) {
    auto ids = makeDataSet({{"Id", FieldType::ftAutoInc}, {"N", FieldType::ftInteger}});
    for (int i = 0; i < 5; ++i)
        appendRow(*ids, {Variant(), Variant(i)});
    // The highest goes: the next number counts from the highest left.
    ids->Last();
    ids->Delete();
    appendRow(*ids, {Variant(), Variant(9)});
    // An edit raises the highest, or lowers it.
    ids->First();
    ids->Edit();
    ids->FieldByName("Id").SetAsInteger(20);
    ids->Post();
    appendRow(*ids, {Variant(), Variant(9)});
    ids->Last();
    ids->Edit();
    ids->FieldByName("Id").SetAsInteger(7);
    ids->Post();
    ids->First();
    ids->Delete(); // 20 goes
    appendRow(*ids, {Variant(), Variant(9)});
    EXPECT_EQ(column(*ids, "Id"), (QStringList{"2", "3", "4", "5", "7", "8"}));
}

} // namespace

namespace {

// Even counts each time the filter judges a record, and Count logs that number and resets it.
// Switching the filter on judges all 10 records. After that, each append, insert or edit judges
// only its own record, and a delete judges none. The edit turns 0 into 1, which leaves the view,
// so the cursor goes to 2; the two deletes remove 2 and 4, leaving 6 current.
TEST(ViewScript, APostOrDeleteJudgesOnlyTheRecordItChanged) {
    // There is no fixture here, so the test sets the format settings itself and resets them at its
    // end.
    mb::setFormatSettings(mb::FormatSettings::english());
    DataScript s;
    EXPECT_EQ(
        s.run("var DS: TDataSet; Calls, I: Integer;\n"
              "procedure Even(DataSet: TDataSet; var Accept: Boolean);\n"
              "begin\n"
              "  Calls := Calls + 1;\n"
              "  Accept := DataSet.FieldByName('N').AsInteger mod 2 = 0;\n"
              "end;\n"
              "procedure Count(What: String); begin Log(What + ' ' + IntToStr(Calls)); Calls := 0; end;\n"
              "begin\n"
              "  DS := TDataSet.Create(nil);\n"
              "  DS.FieldDefs.Add('N', ftInteger, 0, False);\n"
              "  DS.Open;\n"
              "  for I := 1 to 10 do begin DS.Append; DS.FieldByName('N').AsInteger := I; DS.Post; end;\n"
              "  DS.OnFilterRecord := 'Even';\n"
              "  DS.Filtered := True;\n"
              "  Count('filtered');\n"
              "  for I := 11 to 300 do begin DS.Append; DS.FieldByName('N').AsInteger := I; DS.Post; end;\n"
              "  Count('appended');\n"
              "  DS.First; DS.Insert; DS.FieldByName('N').AsInteger := 0; DS.Post;\n"
              "  Count('inserted');\n"
              "  DS.Edit; DS.FieldByName('N').AsInteger := 1; DS.Post;\n"
              "  Count('edited away');\n"
              "  DS.Delete; DS.Delete;\n"
              "  Count('deleted');\n"
              "  Log(IntToStr(DS.FieldByName('N').AsInteger));\n"
              "  DS.Filtered := False; DS.Last;\n"
              "  Log(IntToStr(DS.FieldByName('N').AsInteger));\n"
              "  DS.Free;\n"
              "end.\n"),
        QString());
    EXPECT_EQ(s.log, (QStringList{"filtered 10", "appended 290", "inserted 1", "edited away 1", "deleted 0",
                                  "6", "300"}));
    mb::resetFormatSettings();
}

} // namespace
