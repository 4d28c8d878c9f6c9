// A data set from a script run by MallowbrineEx: filled from a file, filtered,
// walked and searched.
#include "library_e2e/ScriptRun.h"

using namespace libe2e;

namespace {

// Each line of stock.txt is split at its comma. For "apple,3", Pos gives 6, Copy(L[I], 1, 5) is
// "apple" and Copy(L[I], 7, 10) is "3".
TEST_F(LibraryScript, DataSetFilledFilteredAndWalked) {
    put("stock.txt", "apple,3\nbanana,0\nblueberry,12\ncherry,5\n");
    // Walk ends with the cursor at Eof, so the body moves the cursor itself (First, Locate,
    // GotoBookmark) before editing or reading a record.
    const QByteArray decls =
        "var DS: TDataSet; L: TStringList; I: Integer; Mark: TBookmark;\n"
        "procedure Walk(Title: String);\n"
        "var S: String;\n"
        "begin\n"
        "  S := Title + ':';\n"
        "  DS.First;\n"
        "  while not DS.Eof do begin\n"
        "    S := S + ' ' + DS.FieldByName('Name').AsString + '=' + DS.FieldByName('Qty').AsString;\n"
        "    DS.Next;\n"
        "  end;\n"
        "  Log(S);\n"
        "end;\n";
    // The filter's pattern 'b*' needs quote pairs inside the Pascal string. Banana is dropped by
    // Qty > 0, leaving blueberry. Under 'Qty = 0', banana is edited to 7; after Post it no longer
    // matches, so IsEmpty logs T. Locate finds cherry from 'CHER' by ignoring case and matching a
    // prefix, and the bookmark survives First. Once cherry is deleted, the same bookmark raises
    // EDatabaseError. The bad filter is reported, and the last walk lists every remaining record,
    // so the data set ends unfiltered.
    const QByteArray body = "  DS := TDataSet.Create(nil);\n"
                            "  DS.FieldDefs.Add('Name', ftString, 20, True);\n"
                            "  DS.FieldDefs.Add('Qty', ftInteger, 0, False);\n"
                            "  DS.Open;\n"
                            "  L := TStringList.Create;\n"
                            "  L.LoadFromFile('stock.txt');\n"
                            "  for I := 0 to L.Count - 1 do begin\n"
                            "    DS.Append;\n"
                            "    DS.FieldByName('Name').AsString := Copy(L[I], 1, Pos(',', L[I]) - 1);\n"
                            "    DS.FieldByName('Qty').AsString := Copy(L[I], Pos(',', L[I]) + 1, 10);\n"
                            "    DS.Post;\n"
                            "  end;\n"
                            "  Walk('all');\n"
                            "  DS.Filter := 'Qty > 0 and Name = ''b*''';\n"
                            "  DS.Filtered := True;\n"
                            "  Walk('in stock, b');\n"
                            "  DS.Filter := 'Qty = 0';\n"
                            "  DS.First;\n"
                            "  DS.Edit;\n"
                            "  DS.FieldByName('Qty').AsInteger := 7;\n"
                            "  DS.Post;\n"
                            "  Log('sold out left: ' + B(DS.IsEmpty));\n"
                            "  DS.Filtered := False;\n"
                            "  if DS.Locate('Name', 'CHER', [loCaseInsensitive, loPartialKey]) then\n"
                            "    Mark := DS.GetBookmark;\n"
                            "  DS.First;\n"
                            "  DS.GotoBookmark(Mark);\n"
                            "  Log('found ' + DS.FieldByName('Name').AsString);\n"
                            "  DS.Delete;\n"
                            "  try\n"
                            "    DS.GotoBookmark(Mark);\n"
                            "  except\n"
                            "    Log(ExceptionClassName + ': ' + ExceptionMessage);\n"
                            "  end;\n"
                            "  try\n"
                            "    DS.Filter := 'Qty >';\n"
                            "    DS.Filtered := True;\n"
                            "  except\n"
                            "    Log(ExceptionMessage);\n"
                            "  end;\n"
                            "  Walk('left');\n"
                            "  L.Free;\n"
                            "  DS.Free;\n";
    const QStringList got = lines(withHelpers(decls, body));
    // B turns a Boolean into T or F; the lines come in the order the script logged them.
    EXPECT_EQ(got, (QStringList{"all: apple=3 banana=0 blueberry=12 cherry=5", "in stock, b: blueberry=12",
                                "sold out left: T", "found cherry", "EDatabaseError: Record not found",
                                "Invalid filter: Qty >", "left: apple=3 banana=7 blueberry=12"}));
}

TEST_F(LibraryScript, DataComboBoxFollowsTheRecordInConsoleMode) {
    // The data controls exist in console mode too; a combo box made by the
    // script shows the field of the current record as the data set moves.
    const QByteArray decls = "var DS: TDataSet; Src: TDataSource; C: TDBComboBox;";
    const QByteArray body = "  DS := TDataSet.Create(nil);\n"
                            "  DS.FieldDefs.Add('Name', ftString, 20, False);\n"
                            "  DS.Open;\n"
                            "  DS.Append; DS.FieldByName('Name').AsString := 'apple'; DS.Post;\n"
                            "  DS.Append; DS.FieldByName('Name').AsString := 'cherry'; DS.Post;\n"
                            "  Src := TDataSource.Create(nil);\n"
                            "  Src.DataSet := DS;\n"
                            "  C := TDBComboBox.Create(nil);\n"
                            "  C.Items.Add('apple'); C.Items.Add('cherry');\n"
                            "  C.DataSource := Src; C.DataField := 'Name';\n"
                            "  Log(C.ClassName + ' ' + C.Text);\n"
                            "  DS.First;\n"
                            "  Log(C.Text);\n"
                            "  try C.DropDown; except Log(ExceptionMessage); end;\n"
                            "  C.Free; Src.Free; DS.Free;\n";
    EXPECT_EQ(lines(withHelpers(decls, body)),
              (QStringList{"TDBComboBox cherry", "apple", "Invalid class typecast"}));
}

} // namespace
