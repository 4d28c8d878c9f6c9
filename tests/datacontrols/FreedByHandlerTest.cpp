// What a data control makes the data set do (move, post, edit, show a
// field's text) runs the script's handlers; one that frees the data set or
// its source there stops the operation with "Invalid object reference" or
// lets it finish, and the controls are left showing nothing.
#include "DataControlsFixture.h"

#include "engine/gui/datacontrols/TDBEdit.h"
#include "engine/gui/datacontrols/TDBNavigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace dctest;
using mb::TDBNavigator;

namespace {

// Runs every pairing of a user-side reaction with a way of freeing the data set D and its source
// S, checking that the script survives it. For each pairing a fresh script builds a three-record
// data set and binds the navigator and the edit to it. The bind text then installs a handler, and
// the trigger runs under try/except while the first handler call frees the victim. Afterwards the
// log, the pending error and the controls' state are checked, and both controls are unbound so the
// next pairing starts from nothing.
class FreedByHandler : public DataControls {
public:
    FreedByHandler() {
        add("Nav", nav);
        add("Ed", ed);
    }
    TDBNavigator nav;
    mb::TDBEdit ed;
};

TEST_F(FreedByHandler, EveryReactionWithEveryVictim) {
    // Each row pairs the script text that hooks a handler with the step that makes the data set
    // run it, so one table drives every pairing.
    struct Reaction {
        const char* what;
        const char* bind;    // binds the handler and prepares the record
        const char* trigger; // the statement that lets the reaction happen
        // The step taken on the fixture's controls as the user; it is left empty for the reaction
        // whose trigger is the script's own D.Next.
        std::function<void(FreedByHandler&)> user;
    } reactions[] = {
        {"Next on the navigator", "D.BeforeScroll := 'Handler';", "Fire('act', nil);",
         [](FreedByHandler& t) { t.nav.button(TDBNavigator::nbNext).click(); }},
        {"Post on the navigator", "D.BeforePost := 'Handler'; D.Edit; D.FieldByName('Name').AsString := 'x';",
         "Fire('act', nil);", [](FreedByHandler& t) { t.nav.button(TDBNavigator::nbPost).click(); }},
        {"Insert on the navigator", "D.OnNewRecord := 'Handler';", "Fire('act', nil);",
         [](FreedByHandler& t) { t.nav.button(TDBNavigator::nbInsert).click(); }},
        {"typing into the edit", "D.AfterEdit := 'Handler';", "Fire('act', nil);",
         [](FreedByHandler& t) { QTest::keyClicks(&t.ed.edit(), "x"); }},
        {"leaving the edit after typing", "D.BeforePost := 'Handler';", "Fire('act', nil); D.Post;",
         [](FreedByHandler& t) { QTest::keyClicks(&t.ed.edit(), "y"); }},
        {"the edit showing the next record", "D.FieldByName('Name').OnGetText := 'GetText';", "D.Next;", {}},
        {"Refresh on the navigator", "D.FieldByName('Name').OnGetText := 'GetText';", "Fire('act', nil);",
         [](FreedByHandler& t) { t.nav.button(TDBNavigator::nbRefresh).click(); }},
    };
    // Freeing both objects is tried in each order, so either one may be the first to go while the
    // other still points at it.
    const char* victims[] = {"D.Free;", "S.Free;", "S.Free; D.Free;", "D.Free; S.Free;"};
    // %1 receives the victim text. Armed is cleared before the victim runs, so only the first
    // handler call frees anything and any later call exits at once. GetText also sets Text after
    // Victim, so the field still gets a text when the operation goes on.
    const QString decls = QStringLiteral(
        "var D: TDataSet; S: TDataSource; Armed: Boolean;\n"
        "procedure Victim;\nbegin\n  if not Armed then Exit;\n  Armed := False;\n  %1\nend;\n"
        "procedure Handler(DataSet: TDataSet); begin Victim; end;\n"
        "procedure GetText(Sender: TField; var Text: String; DisplayText: Boolean);\n"
        "begin Victim; Text := 'shown'; end;\n"
        "procedure Add(N: String); begin D.Append; D.FieldByName('Name').AsString := N; D.Post; end;\n");
    for (const Reaction& r : reactions) {
        for (const char* victim : victims) {
            SCOPED_TRACE(std::string(r.what) + ": " + victim);
            // The fixture's log keeps its lines across runs, so it is emptied for each pairing.
            log().clear();
            // %1 is the reaction's bind text and %2 its trigger. If Armed is still true after the
            // try block, no handler ran. The last two guarded frees release whatever the victim
            // left behind without letting an error stop the script, and 'end' shows it reached its
            // last line.
            const QString body =
                QStringLiteral("D := TDataSet.Create(nil);\n"
                               "D.FieldDefs.Add('Name', ftString, 20, False);\n"
                               "D.Open; Add('a'); Add('b'); Add('c'); D.First;\n"
                               "S := TDataSource.Create(nil); S.DataSet := D;\n"
                               "Nav.DataSource := S; Ed.DataSource := S; Ed.DataField := 'Name';\n"
                               "%1\n"
                               "Armed := True;\n"
                               "try\n  %2\nexcept\n  Log('stopped: ' + ExceptionMessage);\nend;\n"
                               "if Armed then Log('no handler ran');\n"
                               "try D.Free; except end;\n"
                               "try S.Free; except end;\n"
                               "Log('end');")
                    .arg(QString::fromLatin1(r.bind), QString::fromLatin1(r.trigger));
            const auto user = r.user;
            // An empty result means the run raised no error that escaped the script.
            EXPECT_EQ(run(body, decls.arg(QString::fromLatin1(victim)), [&] {
                          if (user)
                              user(*this);
                      }),
                      QString());
            // Errors raised while a control reacts to the user are held here rather than in run's
            // result, and none may be left over.
            EXPECT_EQ(pendingError(), QString());
            ASSERT_FALSE(log().isEmpty());
            EXPECT_EQ(log().last(), "end");
            // A pairing that never reached a handler never freed anything, so it would check
            // nothing.
            EXPECT_FALSE(log().contains("no handler ran"));
            // Stopping is allowed, but only with this message; a pairing that lets the operation
            // finish logs no 'stopped:' line at all.
            for (const QString& line : log()) {
                if (line.startsWith(QLatin1String("stopped: "))) {
                    EXPECT_EQ(line, "stopped: Invalid object reference");
                }
            }
            // The controls were left with nothing to show.
            EXPECT_EQ(ed.field(), nullptr);
            EXPECT_FALSE(nav.button(TDBNavigator::nbNext).isEnabled());
            // The controls outlive each pairing, so their source is reset before the next script
            // binds them again.
            nav.SetDataSource(nullptr);
            ed.SetDataSource(nullptr);
        }
    }
}

} // namespace
