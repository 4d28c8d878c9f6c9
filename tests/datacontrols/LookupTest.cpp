// Lookup lists and combos: the records of a second data set, chosen by key.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/TDBLookupComboBox.h"
#include "engine/gui/datacontrols/TDBLookupListBox.h"

#include <QComboBox>
#include <QListWidget>

using namespace dctest;
using mb::Variant;

namespace {

// Tests lookup controls that list the records of a second data set, kinds, keyed by Code, with
// Shelf and Title beside it. The fixture builds kinds with three rows and shows it to scripts as
// Kinds through kindSource. It also registers the combo and the list under Combo and List. Tests
// set ListSource, ListField and KeyField from the script, then check the text shown, the key
// written to the main data set's Kind field, and that the kinds cursor is left where it was.
class Lookups : public DataControls {
protected:
    Lookups()
        : kinds(datatest::makeDataSet(
              {{"Code", mb::FieldType::ftString, 10},
               {"Shelf", mb::FieldType::ftInteger},
               {"Title", mb::FieldType::ftString, 30}},
              {{Variant(QStringLiteral("berry")), Variant(1), Variant(QStringLiteral("Berries"))},
               {Variant(QStringLiteral("drupe")), Variant(2), Variant(QStringLiteral("Stone fruit"))},
               {Variant(QStringLiteral("pome")), Variant(2), Variant(QStringLiteral("Pomes"))}})) {
        kindSource.SetDataSet(kinds.get());
        add("Kinds", kindSource);
        add("Combo", combo);
        add("List", list);
    }

    std::unique_ptr<mb::TDataSet> kinds;
    mb::TDataSource kindSource;
    mb::TDBLookupComboBox combo;
    mb::TDBLookupListBox list;
};

TEST_F(Lookups, BoundToAFieldTheyShowItsRecordAndWriteTheChosenKey) {
    // On apple, Kind is pome, so the combo shows Pomes; on cherry, drupe shows as Stone fruit.
    EXPECT_EQ(run("Combo.ListSource := Kinds; Combo.ListField := 'Title'; Combo.KeyField := 'Code';\n"
                  "Combo.DataSource := Src; Combo.DataField := 'Kind';\n"
                  "Log(Combo.Text + ' ' + Combo.KeyValue); DS.Last; Log(Combo.Text);"),
              QString());
    EXPECT_EQ(log(), (QStringList{"Pomes pome", "Stone fruit"}));
    EXPECT_EQ(combo.combo().count(), 3);
    // Activating item 0 (berry) as the user would puts DS into Edit and writes that Code into
    // Kind.
    emit combo.combo().activated(0);
    EXPECT_EQ(ds->State(), mb::DataSetState::Edit);
    EXPECT_EQ(field("Kind").AsString(), "berry");
    EXPECT_EQ(combo.Text(), "Berries");
    // The list data set's cursor stays where it was.
    EXPECT_EQ(kinds->currentRow(), 0);
    // Moving kinds afterwards leaves the combo's text alone, since the text follows Kind and not
    // the list's cursor.
    kinds->Last();
    EXPECT_EQ(kinds->currentRow(), 2);
    EXPECT_EQ(combo.Text(), "Berries");
}

TEST_F(Lookups, KeyValueAsAVariantArrayIsKeptUnchanged) {
    // With 'Code;Shelf' as KeyField, the key is an array of Code and Shelf and comes back from
    // KeyValue as an array. The pair (drupe, 1) and the single value 'drupe' match no record, so
    // nothing is selected, yet KeyValue still returns the value as written.
    EXPECT_EQ(run("List.ListSource := Kinds; List.ListField := 'Title'; List.KeyField := 'Code;Shelf';\n"
                  "V := VarArrayCreate([0, 1], 12); V[0] := 'drupe'; V[1] := 2;\n"
                  "List.KeyValue := V;\n"
                  "W := List.KeyValue;\n"
                  "Log(IntToStr(VarType(W)) + ' ' + W[0] + ' ' + IntToStr(W[1]) + ' ' + List.SelectedItem);\n"
                  "V[1] := 1; List.KeyValue := V; Log('[' + List.SelectedItem + ']');\n"
                  "List.KeyValue := 'drupe'; Log('[' + List.SelectedItem + ']'); W := List.KeyValue; Log(W);",
                  "var V, W: Variant;"),
              QString());
    EXPECT_EQ(log(), (QStringList{"8204 drupe 2 Stone fruit", "[]", "[]", "drupe"}));
    // Written from C++ the array reaches the control as it is, element types included.
    const Variant key = Variant::fromList({Variant(QStringLiteral("pome")), Variant(2)});
    // When the key is set from C++, the second element keeps the type it was made with.
    list.SetKeyValue(key);
    ASSERT_TRUE(list.KeyValue().isArray());
    EXPECT_EQ(list.KeyValue().arrayElementCount(), 2);
    EXPECT_EQ(list.KeyValue().arrayFlat(0).toString(), "pome");
    EXPECT_EQ(list.KeyValue().arrayFlat(1).varType(), key.arrayFlat(1).varType());
    EXPECT_EQ(list.SelectedItem(), "Pomes");
    // Chosen by the user without a field, the key is the record's.
    list.list().setCurrentRow(0);
    // Choosing a row with no DataField bound makes the key that record's Code and Shelf, here
    // berry and 1.
    EXPECT_EQ(list.KeyValue().arrayFlat(0).toString(), "berry");
    EXPECT_EQ(list.KeyValue().arrayFlat(1).toInt32(), 1);
}

} // namespace
