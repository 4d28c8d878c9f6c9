// A grid and an edit over one data set: what they show, what the user's
// edits write, and when the controls catch up.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/DataGridModel.h"
#include "engine/gui/datacontrols/TDBEdit.h"
#include "engine/gui/datacontrols/TDBGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace dctest;
using mb::DataSetState;

namespace {

// Exercises a grid and a one-field edit bound to the fixture's data set, whose records are apple,
// banana and cherry. The fixture binds both controls through the script in its constructor. Each
// test then drives the data set from the script or from C++, or plays the user through QTest on
// the edit's line edit or the grid's model and view. Results are read back through the grid model,
// the edit's text and the data set. rowTexts and headers read what the model would display column
// by column, and gridRow gives the view's current row, which follows the data set's cursor.
QStringList rowTexts(const mb::TDBGrid& grid, int row) {
    QStringList out;
    const mb::DataGridModel& m = grid.model();
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.data(m.index(row, c), Qt::DisplayRole).toString();
    return out;
}

QStringList headers(const mb::TDBGrid& grid) {
    QStringList out;
    for (int c = 0; c < grid.model().columnCount(); ++c)
        out << grid.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

class GridAndEdit : public DataControls {
protected:
    // Runs during each test's setup, so a script error in the binding fails the test before its
    // own steps.
    GridAndEdit() {
        add("Grid", grid);
        add("Edit", edit);
        EXPECT_EQ(run("Grid.DataSource := Src; Edit.DataSource := Src; Edit.DataField := 'Name';"),
                  QString());
    }
    int gridRow() const { return grid.view().currentIndex().row(); }

    mb::TDBGrid grid;
    mb::TDBEdit edit;
};

TEST_F(GridAndEdit, ShowTheRecordsAndFollowTheCursor) {
    // The titles are the field names, and a boolean field displays as "False".
    EXPECT_EQ(headers(grid), (QStringList{"Name", "Qty", "Fresh", "Kind"}));
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(rowTexts(grid, 1), (QStringList{"banana", "0", "False", "berry"}));
    EXPECT_EQ(edit.edit().text(), "apple");
    EXPECT_EQ(gridRow(), 0);

    // Moving the cursor in the script moves the edit's text and the grid's current row along with
    // it.
    EXPECT_EQ(
        run("DS.Last; Log(Edit.DataField + ' ' + Edit.DataSource.DataSet.FieldByName('Qty').AsString);"),
        QString());
    EXPECT_EQ(log(), QStringList{"Name 5"});
    EXPECT_EQ(edit.edit().text(), "cherry");
    EXPECT_EQ(gridRow(), 2);

    // A filter, an insert and a closed data set change the rows.
    EXPECT_EQ(run("DS.Filter := 'Qty > 0'; DS.Filtered := True;"), QString());
    // Qty is 3 for apple, 0 for banana and 5 for cherry, so 'Qty > 0' leaves two rows.
    EXPECT_EQ(grid.model().rowCount(), 2);
    // The inserted record appears as row 0 before it is posted, and its row header carries the
    // mark checked below.
    EXPECT_EQ(run("DS.First; DS.Insert; DS.FieldByName('Name').AsString := 'date';"), QString());
    EXPECT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(rowTexts(grid, 0).first(), "date");
    EXPECT_EQ(grid.model().headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("\u2731"));
    EXPECT_EQ(edit.edit().text(), "date");
    // Cancel drops the inserted row; Close then leaves the grid with no rows and the edit blank.
    EXPECT_EQ(run("DS.Cancel; DS.Close;"), QString());
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(edit.edit().text(), "");
}

TEST_F(GridAndEdit, TypingInTheEditEditsTheRecordAndShowsInTheGrid) {
    // The cursor moves to banana, so typing "s" yields "bananas".
    ds->Next();
    QTest::keyClicks(&edit.edit(), "s");
    EXPECT_EQ(ds->State(), DataSetState::Edit);
    EXPECT_EQ(edit.edit().text(), "bananas") << "the edit mode must not take the typed letter back";
    // Return writes the edit's text into the field. The grid's row and its header mark follow, but
    // the record stays in Edit until Post.
    QTest::keyClick(&edit.edit(), Qt::Key_Return);
    EXPECT_EQ(field("Name").AsString(), "bananas");
    EXPECT_EQ(rowTexts(grid, 1).first(), "bananas");
    EXPECT_EQ(grid.model().headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("\u270E"));
    ds->Post();
    EXPECT_EQ(datatest::column(*ds, "Name"), (QStringList{"apple", "bananas", "cherry"}));
    EXPECT_EQ(pendingError(), QString());
}

TEST_F(GridAndEdit, TextStillInTheEditIsPostedWithTheRecord) {
    // The user types and, without leaving the edit, the record is posted or
    // left: the text goes with it.
    QTest::keyClicks(&edit.edit(), "!");
    // Posting from the script carries along the "!" that is still only in the edit.
    EXPECT_EQ(run("DS.Post; Log(DS.FieldByName('Name').AsString);"), QString());
    EXPECT_EQ(log(), QStringList{"apple!"});
    QTest::keyClicks(&edit.edit(), "?");
    // Next posts the record as it leaves, so the "?" is still there when First comes back to it.
    EXPECT_EQ(run("DS.Next; DS.First; Log(DS.FieldByName('Name').AsString);"), QString());
    EXPECT_EQ(log(), (QStringList{"apple!", "apple!?"}));
}

TEST_F(GridAndEdit, WithoutAutoEditTypingChangesNothing) {
    // Without AutoEdit a key press cannot put the data set into Edit, so the text is restored and
    // the state stays Browse.
    src.AutoEdit = false;
    QTest::keyClicks(&edit.edit(), "x");
    EXPECT_EQ(ds->State(), DataSetState::Browse);
    EXPECT_EQ(edit.edit().text(), "apple");
    // In edit mode the user may type.
    ds->Edit();
    QTest::keyClicks(&edit.edit(), "x");
    QTest::keyClick(&edit.edit(), Qt::Key_Return);
    EXPECT_EQ(field("Name").AsString(), "applex");
}

TEST_F(GridAndEdit, AValueThatDoesNotConvertBecomesTheRunsError) {
    mb::TDBEdit qty;
    qty.SetDataSource(&src);
    qty.SetDataField(QStringLiteral("Qty"));
    // Selecting all first makes the typed text replace "3" instead of being added to it.
    qty.edit().selectAll();
    QTest::keyClicks(&qty.edit(), "lots");
    // The failed conversion becomes the pending error; the field keeps 3 and the edit redisplays
    // it.
    QTest::keyClick(&qty.edit(), Qt::Key_Return);
    EXPECT_TRUE(pendingError().startsWith("EConvertError: ")) << "the user's text is no integer";
    EXPECT_EQ(field("Qty").AsInteger(), 3);
    EXPECT_EQ(qty.edit().text(), "3") << "the edit shows the record again";
}

TEST_F(GridAndEdit, EditingACellMovesThereEditsAndPostsWhenTheUserLeaves) {
    mb::DataGridModel& m = grid.model();
    // setData on row 2 moves the cursor to cherry and puts the data set into Edit before it writes
    // 9.
    EXPECT_TRUE(m.flags(m.index(2, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(m.setData(m.index(2, 1), QStringLiteral("9"), Qt::EditRole));
    EXPECT_EQ(ds->State(), DataSetState::Edit);
    EXPECT_EQ(field("Name").AsString(), "cherry");
    EXPECT_EQ(edit.edit().text(), "cherry");
    EXPECT_EQ(rowTexts(grid, 2)[1], "9");
    // Choosing another row posts.
    grid.view().setCurrentIndex(m.index(0, 0));
    // Moving the view's current row posts the pending edit and moves the cursor to apple.
    EXPECT_EQ(ds->State(), DataSetState::Browse);
    EXPECT_EQ(field("Name").AsString(), "apple");
    EXPECT_EQ(datatest::column(*ds, "Qty"), (QStringList{"3", "0", "9"}));

    // A read-only field, a read-only column and a grid without dgEditing take no edit.
    field("Kind").ReadOnly = true;
    // Editing is removed three ways: by the field's ReadOnly, by a column's ReadOnly after
    // RebuildColumns, and by Options without dgEditing, which also clears the view's edit
    // triggers.
    EXPECT_FALSE(m.flags(m.index(0, 3)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(run("Grid.Columns.RebuildColumns; Grid.Columns[0].ReadOnly := True;"), QString());
    EXPECT_FALSE(m.flags(m.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(run("Grid.Options := [dgTitles, dgIndicator];"), QString());
    EXPECT_FALSE(m.flags(m.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(grid.view().editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(GridAndEdit, ARecordThatCannotBePostedKeepsTheUserOnIt) {
    // Clearing a required field makes the post that a row change needs fail.
    field("Kind").Required = true;
    ds->Edit();
    field("Kind").Clear();
    // Because the post fails, the error is pending, the data set stays in Edit and the view stays
    // on row 0.
    grid.view().setCurrentIndex(grid.model().index(2, 0));
    EXPECT_EQ(pendingError(), "EDatabaseError: Field 'Kind' must have a value");
    EXPECT_EQ(ds->State(), DataSetState::Edit);
    EXPECT_EQ(gridRow(), 0);
}

TEST_F(GridAndEdit, DisabledControlsCatchUpOnceAtTheLastEnableControls) {
    // Counts whole-model resets, to show that the grid catches up in one go.
    QSignalSpy resets(&grid.model(), &QAbstractItemModel::modelReset);
    // After two disables and one enable, the controls get nothing: there is no reset and the edit
    // still shows apple.
    EXPECT_EQ(run("DS.DisableControls; DS.DisableControls;\n"
                  "DS.Next; DS.Next; DS.Edit; DS.FieldByName('Name').AsString := 'plum'; DS.Post;\n"
                  "DS.EnableControls;"),
              QString());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(edit.edit().text(), "apple");
    // The second enable here balances the two disables and brings one reset; the third brings no
    // further one. The edit then shows plum, and the grid is on row 2.
    EXPECT_EQ(run("DS.EnableControls; DS.EnableControls;"), QString());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(edit.edit().text(), "plum");
    EXPECT_EQ(gridRow(), 2);
}

TEST_F(GridAndEdit, LetGoOfASourceThatGoes) {
    {
        mb::TDataSource other;
        other.SetDataSet(ds.get());
        grid.SetDataSource(&other);
        edit.SetDataSource(&other);
        EXPECT_EQ(grid.model().rowCount(), 3);
    }
    // Destroying the source clears the controls' link, so the grid is empty, the edit is blank,
    // and later cursor moves no longer reach the edit.
    EXPECT_EQ(grid.DataSource(), nullptr);
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(edit.edit().text(), "");
    ds->Next();
    EXPECT_EQ(edit.edit().text(), "");
}

} // namespace
