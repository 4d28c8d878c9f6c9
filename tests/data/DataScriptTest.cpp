// Data sets as scripts use them: the registrations, the events in their
// order, the filter and text events, Locate's options and parameters.
#include "DataFixtures.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/ScriptModules.h"
#include "shared/locale/FormatSettings.h"

using namespace datatest;

namespace {

// Each test gets its own fixture, so s and its log start empty.
class DataScripts : public ::testing::Test {
protected:
    // English format settings fix the texts the tests compare, such as the decimal point in
    // FloatToStr; TearDown restores the defaults so that later tests are unaffected.
    void SetUp() override { mb::setFormatSettings(mb::FormatSettings::english()); }
    void TearDown() override { mb::resetFormatSettings(); }
    DataScript s;
};

// A script with a data set DS of Name (string, required) and Qty, holding
// apple 3, banana 1, cherry 5, and Logs the body writes.
QString withFruit(const char* decls, const char* body) {
    // decls go ahead of the var section, so handlers can be declared before DS. Name is required,
    // so a Post without it fails. Names reads DisplayText, so OnGetText handlers show in it, and
    // it ends past the last record.
    return QString::fromLatin1(decls) +
           QStringLiteral("\nvar DS: TDataSet;\n"
                          "function TF(V: Boolean): String;\n"
                          "begin if V then Result := 'True' else Result := 'False'; end;\n"
                          "procedure Add(N: String; Q: Integer);\n"
                          "begin\n"
                          "  DS.Append;\n"
                          "  DS.FieldByName('Name').AsString := N;\n"
                          "  DS.FieldByName('Qty').AsInteger := Q;\n"
                          "  DS.Post;\n"
                          "end;\n"
                          "function Names: String;\n"
                          "begin\n"
                          "  Result := '';\n"
                          "  DS.First;\n"
                          "  while not DS.Eof do begin\n"
                          "    Result := Result + DS.FieldByName('Name').DisplayText + ' ';\n"
                          "    DS.Next;\n"
                          "  end;\n"
                          "end;\n"
                          "begin\n"
                          "  DS := TDataSet.Create(nil);\n"
                          "  DS.FieldDefs.Add('Name', ftString, 20, True);\n"
                          "  DS.FieldDefs.Add('Qty', ftInteger, 0, False);\n"
                          "  DS.Open;\n"
                          "  Add('apple', 3); Add('banana', 1); Add('cherry', 5);\n") +
           QString::fromLatin1(body) + QStringLiteral("\n  DS.Free;\nend.\n");
}

// Each class must be found in the global unit with exactly this ancestor name.
TEST_F(DataScripts, ClassesAreRegisteredWithTheirAncestors) {
    struct Case {
        const char* cls;
        const char* ancestor;
    } cases[] = {
        {"TField", "TComponent"},           {"TFields", "TObject"},
        {"TStringField", "TField"},         {"TNumericField", "TField"},
        {"TIntegerField", "TNumericField"}, {"TSmallintField", "TIntegerField"},
        {"TWordField", "TIntegerField"},    {"TAutoIncField", "TIntegerField"},
        {"TFloatField", "TNumericField"},   {"TCurrencyField", "TFloatField"},
        {"TBooleanField", "TField"},        {"TDateTimeField", "TField"},
        {"TDateField", "TDateTimeField"},   {"TTimeField", "TDateTimeField"},
        {"TBinaryField", "TField"},         {"TBytesField", "TBinaryField"},
        {"TVarBytesField", "TBinaryField"}, {"TBCDField", "TNumericField"},
        {"TBlobField", "TField"},           {"TMemoField", "TBlobField"},
        {"TGraphicField", "TBlobField"},    {"TFieldDef", "TPersistent"},
        {"TFieldDefs", "TObject"},          {"TDataSource", "TComponent"},
        {"TDataSet", "TComponent"},         {"TParam", "TPersistent"},
        {"TParams", "TPersistent"},
    };
    for (const Case& c : cases) {
        mb::TfsClassVariable* cls = mb::ScriptGlobalUnit()->FindClass(QString::fromLatin1(c.cls));
        ASSERT_NE(cls, nullptr) << c.cls;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.cls;
    }
    // TLargeintField must not be registered at all.
    EXPECT_EQ(mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TLargeintField")), nullptr);
    // TDataSet's members in their order (among what its class publishes).
    mb::TfsClassVariable* ds = mb::ScriptGlobalUnit()->FindClass(QStringLiteral("TDataSet"));
    // Only these names are picked from the members, so other members may sit between them; the
    // order found must equal this list.
    const QStringList wanted = {"Open",   "Close",      "Locate",       "DisableControls", "Bof",
                                "Active", "BeforeOpen", "OnCalcFields", "OnFilterRecord",  "OnNewRecord"};
    QStringList order;
    for (int i = 0; i < ds->MembersCount(); ++i)
        if (wanted.contains(ds->Members(i)->Name()))
            order << ds->Members(i)->Name();
    EXPECT_EQ(order, wanted);
    // A type, a field-type constant and a parameter-type constant must each resolve through Find
    // rather than FindClass.
    EXPECT_NE(mb::ScriptGlobalUnit()->Find(QStringLiteral("TBookmark")), nullptr);
    EXPECT_NE(mb::ScriptGlobalUnit()->Find(QStringLiteral("ftFMTBcd")), nullptr);
    EXPECT_NE(mb::ScriptGlobalUnit()->Find(QStringLiteral("ptResult")), nullptr);
}

// Each handler appends its name to Trail; Step logs the trail of one operation and clears it, so
// each log line holds exactly the events of that step.
TEST_F(DataScripts, EventsComeInThePlatformsOrder) {
    const char* decls =
        "var Trail: String;\n"
        "procedure Note(Name: String); begin Trail := Trail + Name + ' '; end;\n"
        "procedure BOpen(D: TDataSet); begin Note('BeforeOpen'); end;\n"
        "procedure AOpen(D: TDataSet); begin Note('AfterOpen'); end;\n"
        "procedure BClose(D: TDataSet); begin Note('BeforeClose'); end;\n"
        "procedure AClose(D: TDataSet); begin Note('AfterClose'); end;\n"
        "procedure BInsert(D: TDataSet); begin Note('BeforeInsert'); end;\n"
        "procedure AInsert(D: TDataSet); begin Note('AfterInsert'); end;\n"
        "procedure BEdit(D: TDataSet); begin Note('BeforeEdit'); end;\n"
        "procedure AEdit(D: TDataSet); begin Note('AfterEdit'); end;\n"
        "procedure BPost(D: TDataSet); begin Note('BeforePost'); end;\n"
        "procedure APost(D: TDataSet); begin Note('AfterPost'); end;\n"
        "procedure BCancel(D: TDataSet); begin Note('BeforeCancel'); end;\n"
        "procedure ACancel(D: TDataSet); begin Note('AfterCancel'); end;\n"
        "procedure BDelete(D: TDataSet); begin Note('BeforeDelete'); end;\n"
        "procedure ADelete(D: TDataSet); begin Note('AfterDelete'); end;\n"
        "procedure BScroll(D: TDataSet); begin Note('BeforeScroll'); end;\n"
        "procedure AScroll(D: TDataSet); begin Note('AfterScroll'); end;\n"
        "procedure NewRec(D: TDataSet); begin Note('OnNewRecord'); D.FieldByName('Qty').AsInteger := 7; "
        "end;\n"
        "procedure Calc(D: TDataSet); begin Note('OnCalcFields'); end;\n"
        "procedure Step(Name: String); begin Log(Name + ': ' + Trim(Trail)); Trail := ''; end;\n";
    // Closing first lets the handlers be set before Open, so Open's own events are recorded.
    const char* body =
        "  DS.Close;\n"
        "  DS.BeforeOpen := 'BOpen'; DS.AfterOpen := 'AOpen'; DS.BeforeClose := 'BClose'; DS.AfterClose := "
        "'AClose';\n"
        "  DS.BeforeInsert := 'BInsert'; DS.AfterInsert := 'AInsert'; DS.BeforeEdit := 'BEdit'; DS.AfterEdit "
        ":= "
        "'AEdit';\n"
        "  DS.BeforePost := 'BPost'; DS.AfterPost := 'APost'; DS.BeforeCancel := 'BCancel'; DS.AfterCancel "
        ":= "
        "'ACancel';\n"
        "  DS.BeforeDelete := 'BDelete'; DS.AfterDelete := 'ADelete'; DS.BeforeScroll := 'BScroll';\n"
        "  DS.AfterScroll := 'AScroll'; DS.OnNewRecord := 'NewRec'; DS.OnCalcFields := 'Calc';\n"
        "  DS.Open; Step('Open');\n"
        "  DS.Next; Step('Next');\n"
        "  DS.Insert; Step('Insert');\n"
        "  Log('new Qty ' + DS.FieldByName('Qty').AsString);\n"
        "  DS.FieldByName('Name').AsString := 'x';\n"
        "  DS.Post; Step('Post');\n"
        "  DS.Edit; Step('Edit');\n"
        "  DS.FieldByName('Name').AsString := 'y';\n"
        "  DS.Prior; Step('Prior while editing');\n"
        "  DS.Append; Step('Append');\n"
        "  DS.Cancel; Step('Cancel');\n"
        "  DS.Delete; Step('Delete');\n"
        "  DS.Locate('Name', 'nothing', 0); Step('Locate, not found');\n"
        "  DS.Close; Step('Close');\n";
    EXPECT_EQ(s.run(withFruit(decls, body)), QString());
    // Moving off an edited record posts it before scrolling. A Locate that finds nothing fires
    // BeforeScroll without AfterScroll. OnNewRecord runs after BeforeScroll and before
    // AfterInsert, and the Qty it sets shows as new Qty 7.
    EXPECT_EQ(s.log, (QStringList{
                         "Open: BeforeOpen BeforeScroll AfterOpen AfterScroll",
                         "Next: BeforeScroll AfterScroll",
                         "Insert: BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll",
                         "new Qty 7",
                         "Post: BeforePost AfterPost",
                         "Edit: BeforeEdit AfterEdit",
                         "Prior while editing: BeforePost AfterPost BeforeScroll AfterScroll",
                         "Append: BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll",
                         "Cancel: BeforeCancel AfterCancel",
                         "Delete: BeforeDelete BeforeScroll AfterDelete AfterScroll",
                         "Locate, not found: BeforeScroll",
                         "Close: BeforeClose AfterClose",
                     }));
}

// Refuse raises through StrToInt, so the Before handler throws and the operation after it is not
// done.
TEST_F(DataScripts, AnErrorInABeforeHandlerStopsTheOperation) {
    const char* decls = "procedure Refuse(D: TDataSet); begin StrToInt('not now'); end;\n";
    const char* body = "  DS.BeforePost := 'Refuse';\n"
                       "  DS.Edit; DS.FieldByName('Qty').AsInteger := 99;\n"
                       "  try DS.Post; except Log(ExceptionMessage); end;\n"
                       "  Log('editing ' + IntToStr(DS.FieldByName('Qty').AsInteger));\n"
                       "  DS.Cancel;\n"
                       "  DS.BeforePost := '0';\n"
                       "  DS.BeforeDelete := 'Refuse';\n"
                       "  try DS.Delete; except Log(ExceptionMessage); end;\n"
                       "  Log(Names);\n"
                       "  DS.BeforeDelete := '0';\n"
                       "  DS.BeforeScroll := 'Refuse';\n"
                       "  try DS.Next; except Log(ExceptionMessage); end;\n"
                       "  DS.BeforeScroll := '0';\n"
                       "  Log(DS.FieldByName('Name').AsString);\n";
    EXPECT_EQ(s.run(withFruit(decls, body)), QString());
    // The refused Post leaves the record in edit with Qty 99 until Cancel. The refused Delete
    // keeps all three names. The refused Next leaves the cursor on cherry, where Names left it.
    EXPECT_EQ(s.log, (QStringList{"'not now' is not a valid integer value", "editing 99",
                                  "'not now' is not a valid integer value", "apple banana cherry ",
                                  "'not now' is not a valid integer value", "cherry"}));
}

// Few accepts records with Qty under 4; Shout upper-cases only display text, so AsString is
// unchanged.
TEST_F(DataScripts, FilterRecordAndGetTextHandlers) {
    const char* decls = "procedure Few(DataSet: TDataSet; var Accept: Boolean);\n"
                        "begin Accept := DataSet.FieldByName('Qty').AsInteger < 4; end;\n"
                        "procedure Shout(Sender: TField; var Text: String; DisplayText: Boolean);\n"
                        "begin if DisplayText then Text := UpperCase(Sender.AsString); end;\n";
    // Events are assigned by the handler's name as a string, as everywhere in these scripts.
    const char* body = "  DS.OnFilterRecord := 'Few';\n"
                       "  Log(Names);\n"
                       "  DS.Filtered := True;\n"
                       "  Log(Names);\n"
                       "  DS.Filter := 'Name <> ''apple''';\n"
                       "  Log(Names);\n"
                       "  DS.Filtered := False;\n"
                       "  Log(TF(DS.FindFirst) + ' ' + DS.FieldByName('Name').AsString);\n"
                       "  DS.FieldByName('Name').OnGetText := 'Shout';\n"
                       "  Log(Names);\n"
                       "  Log(DS.FieldByName('Name').AsString);\n";
    EXPECT_EQ(s.run(withFruit(decls, body)), QString());
    // OnFilterRecord has no effect until Filtered is True, and then keeps apple 3 and banana 1;
    // the Filter text applies on top of it, leaving banana. With Filtered False, FindFirst still
    // applies both and lands on banana. Names, reading DisplayText, shows Shout's capitals, while
    // AsString of the last record stays cherry.
    EXPECT_EQ(s.log, (QStringList{"apple banana cherry ", "apple banana ", "banana ", "True banana",
                                  "APPLE BANANA CHERRY ", "cherry"}));
}

// The options are masked with 3. With 3, CHE finds cherry, which needs both case-insensitive and
// partial matching. 7 masks to 3 and finds banana. 4 masks to 0, an exact case-sensitive match, so
// APP fails and the cursor stays on banana.
TEST_F(DataScripts, LocateTakesOnlyTheTwoLowBitsOfItsOptions) {
    const char* body = "  Log(TF(DS.Locate('Name', 'CHE', 3)) + ' ' + DS.FieldByName('Name').AsString);\n"
                       "  DS.First;\n"
                       "  Log(TF(DS.Locate('Name', 'BAN', 7)) + ' ' + DS.FieldByName('Name').AsString);\n"
                       "  Log(TF(DS.Locate('Name', 'APP', 4)) + ' ' + DS.FieldByName('Name').AsString);\n"
                       "  V := VarArrayCreate([0, 1], 12); V[0] := 'APPLE'; V[1] := 3;\n"
                       "  Log(TF(DS.Locate('Name;Qty', V, [loCaseInsensitive])) + ' ' +\n"
                       "      DS.FieldByName('Name').AsString);\n"
                       "  DS.FilterOptions := [foCaseInsensitive, foNoPartialCompare];\n"
                       "  Log(IntToStr(DS.FilterOptions));\n"
                       "  DS.FilterOptions := 7;\n"
                       "  Log(IntToStr(DS.FilterOptions));\n";
    EXPECT_EQ(s.run(withFruit("var V: Variant;", body)), QString());
    // The Name;Qty Locate matches apple and 3 together through a two-element variant array. A set
    // of two options and the number 7 both read back from FilterOptions as 3.
    EXPECT_EQ(s.log, (QStringList{"True cherry", "True banana", "False banana", "True apple", "3", "3"}));
}

// B marks banana, the second record; the jump back from Last lands there.
TEST_F(DataScripts, BookmarksFieldDefsAndFieldsFromAScript) {
    const char* body =
        "  DS.First; DS.Next;\n"
        "  B := DS.GetBookmark;\n"
        "  DS.Last;\n"
        "  DS.GotoBookmark(B);\n"
        "  DS.FreeBookmark(B);\n"
        "  Log(DS.FieldByName('Name').AsString + ' ' + IntToStr(DS.FieldCount) + ' ' + "
        "DS.Fields[1].FieldName);\n"
        "  Log(DS.FieldDefs[0].Name + ' ' + IntToStr(DS.FieldDefs.Find('qty').DataType));\n"
        "  DS.Delete;\n"
        "  try DS.GotoBookmark(B); except Log(ExceptionClassName + ': ' + ExceptionMessage); end;\n"
        "  try DS.Fields[5]; except Log(ExceptionMessage); end;\n"
        "  try DS.FieldDefs.Add('More', ftInteger, 0, False); except Log(ExceptionMessage); end;\n"
        "  DS.Append;\n"
        "  try DS.Post; except Log(ExceptionMessage); end;\n"
        "  DS.Cancel;\n"
        "  F := DS.FieldByName('Qty');\n"
        "  Log(F.ClassName + ' ' + TF(F is TNumericField) + ' ' + TF(DS.Active));\n"
        "  DS.Active := False;\n"
        "  try Log(F.AsString); except Log(ExceptionMessage); end;\n"
        "  DS.FieldDefs.Clear;\n"
        "  DS.FieldDefs.Add('Other', ftBoolean, 0, False);\n"
        "  DS.Active := True;\n"
        "  try Log(F.AsString); except Log(ExceptionMessage); end;\n"
        "  Log(TF(DS.IsEmpty) + ' ' + DS.Fields[0].FieldName);\n";
    // F is kept across Close and across the redefinition of the fields to see what it reads
    // afterwards.
    EXPECT_EQ(s.run(withFruit("var B: TBookmark; F: TField;", body)), QString());
    // Delete removes banana, so GotoBookmark(B) raises EDatabaseError; an open set refuses
    // FieldDefs.Add; Append then Post without the required Name fails. Closing makes F unreadable.
    // After the fields are redefined and the set reopened, F no longer refers to a field, and the
    // new set is empty with Other as its only field.
    EXPECT_EQ(s.log,
              (QStringList{"banana 2 Qty", "Name 3", "EDatabaseError: Record not found",
                           "List index out of bounds (5)", "Cannot perform this operation on an open dataset",
                           "Field 'Name' must have a value", "TIntegerField True True",
                           "Cannot perform this operation on a closed dataset", "Invalid object reference",
                           "True Other"}));
}

TEST_F(DataScripts, ParametersAndDataSources) {
    const char* body =
        "  Ps := TParams.Create;\n"
        "  try Ps.ParamByName('id'); except Log(ExceptionClassName + ': ' + ExceptionMessage); end;\n"
        "  if Ps.FindParam('id') = nil then Log('no param');\n"
        "  P := TParam.Create;\n"
        "  Log(TF(P.IsNull) + ' ' + IntToStr(P.AsInteger) + ' [' + P.AsString + ']');\n"
        "  P.AsDate := 45000.75;\n"
        "  Log(FloatToStr(P.AsTime) + ' ' + FloatToStr(P.AsDate) + ' ' + IntToStr(P.DataType) + ' ' + "
        "TF(P.Bound));\n"
        "  P.AsInteger := 12;\n"
        "  Log(P.Text + ' ' + IntToStr(P.DataType));\n"
        "  P.Clear;\n"
        "  Log(TF(P.IsNull));\n"
        "  P.Free; Ps.Free;\n"
        "  Src := TDataSource.Create(nil);\n"
        "  Src.DataSet := DS;\n"
        "  Log(TF(Src.DataSet = DS) + ' ' + TF(Src.AutoEdit) + ' ' + TF(Src.Enabled));\n"
        "  Src.Free;\n";
    // Src.DataSet = DS compares object references, so True shows that the assignment took.
    EXPECT_EQ(s.run(withFruit("var Ps: TParams; P: TParam; Src: TDataSource;", body)), QString());
    // An empty TParams makes ParamByName raise while FindParam returns nil. A new TParam is null
    // and reads 0 and an empty string. AsDate keeps the fraction, so AsTime and AsDate both give
    // 45000.75, and assigning marks the parameter Bound. AsInteger 12 reads back as Text 12, Clear
    // makes it null again, and a new TDataSource has AutoEdit and Enabled set.
    EXPECT_EQ(s.log, (QStringList{"EDatabaseError: Parameter 'id' not found", "no param", "True 0 []",
                                  "45000.75 45000.75 9 True", "12 3", "True", "True True True"}));
}

} // namespace
