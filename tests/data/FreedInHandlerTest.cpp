// A handler may free the data set whose event it handles, its data source,
// its owner or one of its fields: the operation stops with "Invalid object
// reference" (or the free waits until it is done), and nothing reaches
// freed memory. Each event is tried with each victim.
#include "DataFixtures.h"

#include "shared/locale/FormatSettings.h"

using namespace datatest;

namespace {

// One way to fire an event: the handler is bound to event, setup prepares the state, and trigger
// fires the event.
struct Trigger {
    const char* event;
    const char* setup;   // runs before the handler is armed
    const char* trigger; // the operation that fires the event
};

// Some events appear more than once to reach them through other operations: BeforeScroll through
// Next, Locate and a Next that must first post an edit; AfterScroll through Last and GotoBookmark;
// OnFilterRecord through switching Filtered on, posting an appended record and FindNext.
const Trigger kTriggers[] = {
    {"BeforeOpen", "DS.Close;", "DS.Open;"},
    {"AfterOpen", "DS.Close;", "DS.Open;"},
    {"BeforeClose", "", "DS.Close;"},
    {"AfterClose", "", "DS.Close;"},
    {"BeforeInsert", "", "DS.Insert;"},
    {"AfterInsert", "", "DS.Insert;"},
    {"BeforeEdit", "", "DS.Edit;"},
    {"AfterEdit", "", "DS.Edit;"},
    {"BeforePost", "DS.Edit; DS.FieldByName('Name').AsString := 'x';", "DS.Post;"},
    {"AfterPost", "DS.Append; DS.FieldByName('Name').AsString := 'x';", "DS.Post;"},
    {"BeforeCancel", "DS.Edit;", "DS.Cancel;"},
    {"AfterCancel", "DS.Insert;", "DS.Cancel;"},
    {"BeforeDelete", "", "DS.Delete;"},
    {"AfterDelete", "", "DS.Delete;"},
    {"BeforeScroll", "", "DS.Next;"},
    {"AfterScroll", "", "DS.Last;"},
    {"BeforeScroll", "", "DS.Locate('Name', 'c', 0);"},
    {"AfterScroll", "B := DS.GetBookmark; DS.Last;", "DS.GotoBookmark(B);"},
    {"BeforeScroll", "DS.Edit; DS.FieldByName('Name').AsString := 'x';", "DS.Next;"},
    {"OnNewRecord", "", "DS.Append;"},
    {"OnFilterRecord", "", "DS.Filtered := True;"},
    {"OnFilterRecord", "DS.Filtered := True; DS.Append; DS.FieldByName('Name').AsString := 'x';", "DS.Post;"},
    {"OnFilterRecord", "DS.Filtered := True;", "DS.FindNext;"},
    {"OnGetText", "", "Log(DS.FieldByName('Name').DisplayText);"},
};

struct Victim {
    const char* what;
    const char* code;
    const char* after; // what the script sees of the data set afterwards
};

// Freeing the data set, its owner, or both it and its source leaves no data set; freeing only the
// source or a field, or replacing the fields through new definitions, leaves it.
const Victim kVictims[] = {
    {"the data set", "DS.Free;", "gone"},
    {"its owner", "Owner.Free;", "gone"},
    {"the data set and its source", "Src.Free; DS.Free;", "gone"},
    {"its source", "Src.Free;", "there"},
    {"a field", "DS.FieldByName('Name').Free;", "there"},
    {"its fields, by new definitions",
     "DS.Close; DS.FieldDefs.Clear; DS.FieldDefs.Add('Name', ftString, 20, False); DS.Open;", "there"},
};

QString program(const Trigger& t, const Victim& v) {
    const QString event = QString::fromLatin1(t.event);
    // The default binding names Handler; OnFilterRecord and OnGetText take other parameters and so
    // get their own handlers, and OnGetText is set on the field rather than the set.
    QString bind = QStringLiteral("DS.%1 := 'Handler';").arg(event);
    if (event == QLatin1String("OnFilterRecord"))
        bind = QStringLiteral("DS.OnFilterRecord := 'FilterHandler';");
    else if (event == QLatin1String("OnGetText"))
        bind = QStringLiteral("DS.FieldByName('Name').OnGetText := 'TextHandler';");
    // %1 is the victim code, %2 the binding, %3 the setup and %4 the trigger. Armed is set only
    // after the setup, so handlers fired while preparing do nothing, and Victim clears it so it
    // acts once; if Armed is still set afterwards, the trigger never reached a handler. Reading
    // DS.Active logs there if the data set lives and gone if the read raises, and the closing
    // frees are wrapped because either object may already be freed.
    return QStringLiteral(
               "var Owner: TComponent; DS: TDataSet; Src: TDataSource; Armed: Boolean; B: Variant;\n"
               "procedure Victim;\n"
               "begin\n"
               "  if not Armed then Exit;\n"
               "  Armed := False;\n"
               "  %1\n"
               "end;\n"
               "procedure Handler(DataSet: TDataSet); begin Victim; end;\n"
               "procedure FilterHandler(DataSet: TDataSet; var Accept: Boolean); begin Victim; end;\n"
               "procedure TextHandler(Sender: TField; var Text: String; DisplayText: Boolean);\n"
               "begin Victim; Text := 'shown'; end;\n"
               "procedure Add(N: String);\n"
               "begin DS.Append; DS.FieldByName('Name').AsString := N; DS.Post; end;\n"
               "begin\n"
               "  Owner := TComponent.Create(nil);\n"
               "  DS := TDataSet.Create(Owner);\n"
               "  DS.FieldDefs.Add('Name', ftString, 20, False);\n"
               "  DS.Open;\n"
               "  Add('a'); Add('b'); Add('c');\n"
               "  DS.First;\n"
               "  Src := TDataSource.Create(nil);\n"
               "  Src.DataSet := DS;\n"
               "  %2\n"
               "  %3\n"
               "  Armed := True;\n"
               "  try\n"
               "    %4\n"
               "  except\n"
               "    Log('stopped: ' + ExceptionMessage);\n"
               "  end;\n"
               "  if Armed then Log('no handler ran');\n"
               "  try if DS.Active or not DS.Active then Log('there'); except Log('gone'); end;\n"
               "  try Src.Free; except end;\n"
               "  try Owner.Free; except end;\n"
               "end.\n")
        .arg(QString::fromLatin1(v.code), bind, QString::fromLatin1(t.setup), QString::fromLatin1(t.trigger));
}

TEST(DataSetFreedInHandler, EveryEventWithEveryVictim) {
    mb::setFormatSettings(mb::FormatSettings::english());
    for (const Trigger& t : kTriggers) {
        for (const Victim& v : kVictims) {
            SCOPED_TRACE(std::string(t.event) + " " + t.trigger + " frees " + v.what);
            DataScript s;
            // The run must end without an error of its own; exceptions from the trigger are caught
            // in the script and logged as stopped.
            EXPECT_EQ(s.run(program(t, v)), QString());
            ASSERT_FALSE(s.log.isEmpty());
            EXPECT_FALSE(s.log.contains(QStringLiteral("no handler ran")));
            // The last log line is the there or gone check, since the closing frees log nothing.
            EXPECT_EQ(s.log.last(), QString::fromLatin1(v.after));
            // An operation whose data set went stops with the one error.
            const bool gone = QLatin1String(v.after) == QLatin1String("gone");
            for (const QString& line : s.log) {
                // Only when the data set went must each stopped line carry this exact text; when
                // it survives, other errors may stop the operation.
                if (gone && line.startsWith(QLatin1String("stopped: "))) {
                    EXPECT_EQ(line, "stopped: Invalid object reference");
                }
            }
        }
    }
    mb::resetFormatSettings();
}

} // namespace
