// The one-field controls: each shows its field in the current record and
// writes what the user picks; the properties scripts read.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/TDBCheckBox.h"
#include "engine/gui/datacontrols/TDBComboBox.h"
#include "engine/gui/datacontrols/TDBImage.h"
#include "engine/gui/datacontrols/TDBListBox.h"
#include "engine/gui/datacontrols/TDBMemo.h"
#include "engine/gui/datacontrols/TDBRadioGroup.h"
#include "engine/gui/datacontrols/TDBText.h"
#include "engine/modules/core/TStringList.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace dctest;
using mb::DataSetState;

namespace {

// Fresh is tied to a Boolean field. Kind is tied to a string field and is checked by
// ValueChecked's list, unchecked by ValueUnchecked. The data's "pome" matches the list's "Pome",
// so the match ignores case. The loop moves DS from the script, and each line reads the boxes for
// the record then current.
TEST_F(DataControls, CheckBoxOverABooleanAndOverTextFields) {
    mb::TDBCheckBox fresh, kind;
    add("Fresh", fresh);
    add("Kind", kind);
    EXPECT_EQ(
        run("Fresh.DataSource := Src; Fresh.DataField := 'Fresh';\n"
            "Kind.DataSource := Src; Kind.DataField := 'Kind';\n"
            "Kind.ValueChecked := 'Pome;drupe'; Kind.ValueUnchecked := 'berry';\n"
            "repeat\n"
            "  Log(DS.FieldByName('Name').AsString + ' ' + TF(Fresh.Checked) + ' ' + TF(Kind.Checked));\n"
            "  DS.Next;\n"
            "until DS.Eof;",
            "function TF(B: Boolean): string; begin if B then Result := 'T' else Result := 'F'; end;"),
        QString());
    EXPECT_EQ(log(), (QStringList{"apple T T", "banana F F", "cherry T T"}));

    // A text in neither list, and a Null, show grey.
    ds->Edit();
    // "nut" is in neither list, and Fresh is now Null, so both boxes show the grey, partly checked
    // state.
    field("Kind").SetAsString(QStringLiteral("nut"));
    field("Fresh").Clear();
    EXPECT_EQ(kind.box().checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(fresh.box().checkState(), Qt::PartiallyChecked);
    // Ticking writes True, or the first text of ValueChecked.
    kind.box().click();
    fresh.box().click();
    // A tick writes the list's text exactly as given, "Pome" and not "pome". The next click
    // unticks and writes ValueUnchecked. The Boolean becomes False, not Null.
    EXPECT_EQ(field("Kind").AsString(), "Pome");
    EXPECT_TRUE(field("Fresh").AsBoolean());
    kind.box().click();
    fresh.box().click();
    EXPECT_EQ(field("Kind").AsString(), "berry");
    EXPECT_FALSE(field("Fresh").IsNull());
    EXPECT_FALSE(field("Fresh").AsBoolean());
    EXPECT_EQ(kind.box().checkState(), Qt::Unchecked);
}

// The combo and list show Kind and the radio group shows Qty. Apple's Qty 3 is the second of the
// radio Values, hence ItemIndex 1 and Value "3". The script's Next and Prior leave the cursor on
// apple.
TEST_F(DataControls, ListsShowTheFieldsTextAndWriteTheUsersChoice) {
    mb::TDBComboBox combo;
    mb::TDBListBox list;
    mb::TDBRadioGroup radio;
    add("Combo", combo);
    add("List", list);
    add("Radio", radio);
    EXPECT_EQ(run("Combo.DataSource := Src; Combo.DataField := 'Kind';\n"
                  "List.DataSource := Src; List.DataField := 'Kind';\n"
                  "Radio.DataSource := Src; Radio.DataField := 'Qty';\n"
                  "Combo.Items.CommaText := 'pome,berry,drupe';\n"
                  "List.Items.CommaText := 'POME,berry,drupe';\n"
                  "Radio.Items.CommaText := 'none,three,five'; Radio.Values.CommaText := '0,3,5';\n"
                  "DS.Next; DS.Prior;\n"
                  "Log(Combo.Text + ' ' + IntToStr(Radio.ItemIndex) + ' ' + Radio.Value);"),
              QString());
    EXPECT_EQ(log(), QStringList{"pome 1 3"});
    EXPECT_EQ(combo.combo().currentIndex(), 0);
    EXPECT_EQ(list.list().currentRow(), 0) << "list items match without regard to case";
    ASSERT_EQ(radio.buttons().buttons().size(), 3);
    EXPECT_EQ(radio.buttons().button(1)->text(), "three");

    // The user picks: the record goes into edit mode and takes each pick.
    emit combo.combo().activated(2);
    EXPECT_EQ(ds->State(), DataSetState::Edit);
    EXPECT_EQ(field("Kind").AsString(), "drupe");
    EXPECT_EQ(list.list().currentRow(), 2);
    list.list().setCurrentRow(1);
    EXPECT_EQ(field("Kind").AsString(), "berry");
    EXPECT_EQ(combo.combo().currentText(), "berry");
    radio.buttons().button(2)->click();
    EXPECT_EQ(field("Qty").AsInteger(), 5);
    ds->Post();

    // A typed combo text waits for the user to leave the box.
    QTest::keyClicks(combo.combo().lineEdit(), "-x");
    EXPECT_EQ(field("Kind").AsString(), "berry");
    QTest::keyClick(combo.combo().lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field("Kind").AsString(), "berry-x");
    // A value no button stands for leaves every button off.
    field("Qty").SetAsInteger(4);
    EXPECT_EQ(radio.ItemIndex(), -1);
    EXPECT_EQ(radio.Value(), "4");
    EXPECT_EQ(list.list().currentRow(), -1);
    EXPECT_EQ(pendingError(), QString());
}

// The record's Kind is "pome", so the list starts with no row. Inserting "pome" selects it at
// once. Deleting "drupe" moves pome to radio index 0.
TEST_F(DataControls, ItemsChangedByTheScriptShowAtOnce) {
    mb::TDBListBox list;
    mb::TDBRadioGroup radio;
    add("List", list);
    add("Radio", radio);
    EXPECT_EQ(run("List.DataSource := Src; List.DataField := 'Kind'; List.Items.Add('berry');\n"
                  "Radio.DataSource := Src; Radio.DataField := 'Kind'; Radio.Items.Text := 'drupe';"),
              QString());
    EXPECT_EQ(list.list().count(), 1);
    EXPECT_EQ(list.list().currentRow(), -1);
    EXPECT_EQ(run("List.Items.Insert(0, 'pome'); Radio.Items.Add('pome');"), QString());
    EXPECT_EQ(list.list().count(), 2);
    EXPECT_EQ(list.list().currentRow(), 0) << "the record's text is there now";
    EXPECT_EQ(radio.ItemIndex(), 1);
    EXPECT_EQ(run("List.Items.Clear; Radio.Items.Delete(0);"), QString());
    EXPECT_EQ(list.list().count(), 0);
    ASSERT_EQ(radio.buttons().buttons().size(), 1);
    EXPECT_EQ(radio.ItemIndex(), 0);
    // Values say what the buttons stand for.
    EXPECT_EQ(run("Radio.Values.Add('berry');"), QString());
    // Once Values is set, buttons stand for its entries, not their captions. "berry" does not
    // match the record's "pome", so no button is on.
    EXPECT_EQ(radio.ItemIndex(), -1);
}

TEST_F(DataControls, TextMemoAndPicture) {
    mb::TDBText text;
    mb::TDBMemo memo;
    mb::TDBImage image;
    text.SetDataSource(&src);
    text.SetDataField(QStringLiteral("Name"));
    memo.SetDataSource(&src);
    memo.SetDataField(QStringLiteral("Kind"));
    EXPECT_EQ(text.label().text(), "apple");
    EXPECT_EQ(memo.memo().toPlainText(), "pome");
    // Each change in the memo is written at once; the label follows.
    memo.memo().moveCursor(QTextCursor::End);
    // Each keystroke is written at once, putting the data set into edit mode. Cancel then brings
    // the memo back to the stored text.
    QTest::keyClicks(&memo.memo(), "s");
    EXPECT_EQ(ds->State(), DataSetState::Edit);
    EXPECT_EQ(field("Kind").AsString(), "pomes");
    memo.SetReadOnly(true);
    EXPECT_TRUE(memo.memo().isReadOnly());
    ds->Cancel();
    EXPECT_EQ(memo.memo().toPlainText(), "pome");

    auto pictures = datatest::makeDataSet({{"Pic", mb::FieldType::ftGraphic}});
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    pictures->Append();
    pictures->FieldAt(0)->setBlobBytes(png);
    pictures->Post();
    pictures->Append();
    // The second record's bytes are not a picture, so moving to it leaves the image with none.
    pictures->FieldAt(0)->setBlobBytes("not a picture");
    pictures->Post();
    pictures->First();
    mb::TDataSource picSource;
    picSource.SetDataSet(pictures.get());
    image.SetDataSource(&picSource);
    image.SetDataField(QStringLiteral("Pic"));
    ASSERT_TRUE(image.hasPicture());
    EXPECT_EQ(image.label().pixmap().size(), QSize(4, 3));
    pictures->Next();
    EXPECT_FALSE(image.hasPicture());
    // picSource is declared after image, so it is destroyed first. Detaching here leaves the image
    // with no source by then.
    image.SetDataSource(nullptr);
}

} // namespace
