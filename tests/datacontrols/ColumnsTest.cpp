// A grid's Columns and a TDBGridColumns alone, as scripts use them.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/DataGridModel.h"
#include "engine/gui/datacontrols/TDBGrid.h"

#include <QTableView>

using namespace dctest;

namespace {

// The grid is added as Grid. Fresh is hidden and Qty relabelled Quantity before the script links
// the grid to Src, so the default columns start from those settings.
class Columns : public DataControls {
protected:
    Columns() {
        add("Grid", grid);
        field("Fresh").Visible = false;
        field("Qty").DisplayLabel = QStringLiteral("Quantity");
        EXPECT_EQ(run("Grid.DataSource := Src;"), QString());
    }
    // The header captions the grid's model shows, from left to right.
    QStringList shown() {
        QStringList out;
        for (int c = 0; c < grid.model().columnCount(); ++c)
            out << grid.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // Logs the column count, then each column's field name and caption. It reads items both
    // through C[I] and through C.Items[I].
    static constexpr const char* kDescribe =
        "procedure Describe(C: TDBGridColumns);\n"
        "var I: Integer; S: string;\n"
        "begin\n"
        "  S := IntToStr(C.Count) + ':';\n"
        "  for I := 0 to C.Count - 1 do\n"
        "    S := S + ' ' + C[I].FieldName + '/' + C.Items[I].Title.Caption;\n"
        "  Log(S);\n"
        "end;\n";

    mb::TDBGrid grid;
};

// Before the script adds columns, the grid has one column per visible field, so hidden Fresh is
// missing.
TEST_F(Columns, FollowTheVisibleFieldsUntilTheScriptTakesThem) {
    EXPECT_EQ(run("Describe(Grid.Columns);", kDescribe), QString());
    EXPECT_EQ(log(), QStringList{"3: Name/Name Qty/Quantity Kind/Kind"});
    EXPECT_EQ(shown(), (QStringList{"Name", "Quantity", "Kind"}));

    // RebuildColumns: one per field, hidden ones included; Add after the
    // script has its own columns adds one more.
    EXPECT_EQ(run("Grid.Columns.RebuildColumns; Describe(Grid.Columns);\n"
                  "Grid.Columns.Add.FieldName := 'Qty'; Describe(Grid.Columns);",
                  kDescribe),
              QString());
    // The log gathers output across run calls, so the first line, from the default columns above,
    // is skipped.
    EXPECT_EQ(log().mid(1), (QStringList{"4: Name/Name Qty/Quantity Fresh/Fresh Kind/Kind",
                                         "5: Name/Name Qty/Quantity Fresh/Fresh Kind/Kind Qty/Quantity"}));
}

// Once the script adds a column of its own, the field-following columns go, leaving only C and D.
// D gets its field's default width. Name shows 20 characters against Qty's 10, so Name's width is
// larger.
TEST_F(Columns, AddTitleWidthVisibleAndRestoreDefaults) {
    EXPECT_EQ(run("C := Grid.Columns.Add; C.FieldName := 'Qty'; C.Title.Caption := 'How many';\n"
                  "C.Width := 140; D := Grid.Columns.Add; D.FieldName := 'Name';\n"
                  "Describe(Grid.Columns); Log(IntToStr(C.Width));",
                  QString("var C, D: TColumn;\n") + kDescribe),
              QString());
    EXPECT_EQ(log(), (QStringList{"2: Qty/How many Name/Name", "140"}))
        << "the first column of the script's own drops those that followed the fields";
    EXPECT_EQ(shown(), (QStringList{"How many", "Name"}));
    EXPECT_EQ(grid.view().columnWidth(0), 140);
    const int nameWidth = grid.view().columnWidth(1);
    EXPECT_EQ(nameWidth, grid.defaultWidth(field("Name")));
    EXPECT_GT(nameWidth, grid.defaultWidth(field("Qty"))) << "Name shows 20 characters, Qty 10";

    EXPECT_EQ(run("Grid.Columns[1].Visible := False;"), QString());
    EXPECT_EQ(shown(), QStringList{"How many"});
    // RestoreDefaults takes the caption back to the field's label and the width back to the
    // field's default. The hidden column is shown again first, so the grid's widths can be
    // checked.
    EXPECT_EQ(run("Grid.Columns.RestoreDefaults; Grid.Columns[1].Visible := True;\n"
                  "Log(Grid.Columns[0].Title.Caption + ' ' + IntToStr(Grid.Columns[0].Width));"),
              QString());
    EXPECT_EQ(log().last(), "Quantity " + QString::number(grid.defaultWidth(field("Qty"))));
    EXPECT_EQ(grid.view().columnWidth(0), grid.defaultWidth(field("Qty")));

    // Freeing a column takes it out of the grid.
    EXPECT_EQ(run("Grid.Columns[0].Free;"), QString());
    EXPECT_EQ(shown(), QStringList{"Name"});
}

// Both index forms, and a list not attached to any grid, raise EListError naming the bad index.
// The script catches the error and logs class and message.
TEST_F(Columns, ItemsPastTheEndRaiseTheListIndexError) {
    struct Case {
        const char* body;
        const char* logged;
    } cases[] = {
        {"X := Grid.Columns[3];", "EListError: List index out of bounds (3)"},
        {"X := Grid.Columns.Items[-1];", "EListError: List index out of bounds (-1)"},
        {"C := TDBGridColumns.Create; try X := C[0]; finally C.Free; end;",
         "EListError: List index out of bounds (0)"},
    };
    for (const Case& c : cases) {
        // Cleared so that each case's log holds only its own line.
        log().clear();
        EXPECT_EQ(
            run(QStringLiteral("try\n%1\nexcept\nLog(ExceptionClassName + ': ' + ExceptionMessage);\nend;")
                    .arg(QString::fromLatin1(c.body)),
                "var X: TColumn; C: TDBGridColumns;"),
            QString())
            << c.body;
        EXPECT_EQ(log(), QStringList{c.logged}) << c.body;
    }
}

// A list with no grid has no fields, so RebuildColumns leaves it empty. An Add without a FieldName
// shows an empty name and caption. RestoreDefaults sets width 64 even where a field name is set.
TEST_F(Columns, AListOfColumnsAloneHasNoFieldsToRebuildFrom) {
    EXPECT_EQ(
        run("C := TDBGridColumns.Create;\n"
            "C.RebuildColumns; Log(IntToStr(C.Count));\n"
            "C.Add.FieldName := 'Name'; C.Add; Describe(C);\n"
            "C.Items[0].Width := 30; C.RestoreDefaults; Log(IntToStr(C[0].Width) + ' ' + C[1].ClassName);\n"
            "C.Free;",
            QString("var C: TDBGridColumns;\n") + kDescribe),
        QString());
    EXPECT_EQ(log(), (QStringList{"0", "2: Name/Name /", "64 TColumn"}));
}

} // namespace
