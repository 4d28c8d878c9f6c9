// The forms module: its registrations, a form a script builds and the test
// drives as a user would, placement of controls, and the modal protocol.
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/forms/FormsModule.h"
#include "engine/gui/forms/TCustomEdit.h"
#include "engine/gui/forms/TForm.h"
#include "engine/gui/framework/TControl.h"
#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/modules/ClassMember.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/runtime/ModalLoop.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace guitest;

namespace {

// Each lookup goes through here so the engine is set up before the global unit is read.
mb::TfsScript* global() {
    initGuiEngine();
    return mb::ScriptGlobalUnit();
}

// Names are compared case-insensitively, so entries differing only in case count as duplicates.
int occurrences(const QString& name) {
    mb::TfsScript* g = global();
    int n = 0;
    for (int i = 0; i < g->Count(); ++i)
        if (g->Items(i) != nullptr && g->Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

TEST(Forms, RegistersNinetySixConstantsAndFortyFourClassesOnce) {
    struct {
        const char* name;
        int value;
    } constants[] = {
        {"mrNone", 0},        {"mrOk", 1},          {"mrCancel", 2},    {"mrYesToAll", 14},
        {"crDefault", 0},     {"crSize", -22},      {"crSizeAll", -22}, {"crSizeNESW", -6},
        {"crHandPoint", -21}, {"bsSizeToolWin", 4}, {"VK_RBUTTON", 2},  {"VKCANCEL", 3},
        {"VKRETURN", 13},     {"VKNUMPAD0", 96},    {"VKNUMPAD9", 105}, {"VKF1", 112},
        {"VKF12", 123},       {"VKSCROLL", 145},    {"alClient", 5},    {"alBottom", 2},
        {"alLeft", 3},        {"akBottom", 8},      {"caFree", 2},      {"poScreenCenter", 4},
        {"fsStayOnTop", 3},   {"biHelp", 8},        {"ssCommand", 512}, {"cbGrayed", 2},
        {"mbMiddle", 2},      {"ssBoth", 3},
    };
    // Every constant must exist in the global unit with the listed integer value.
    for (const auto& c : constants) {
        mb::TfsCustomVariable* v = global()->Find(QString::fromLatin1(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->GetValue().toInt32(), c.value) << c.name;
    }
    // Of the key names only VK_RBUTTON keeps an underscore; VKRBUTTON and VK_RETURN must not
    // exist.
    EXPECT_EQ(global()->Find(QStringLiteral("VKRBUTTON")), nullptr);
    EXPECT_EQ(global()->Find(QStringLiteral("VK_RETURN")), nullptr);

    // The constants: modal results, cursors, border styles and keys, each once.
    QStringList names = {"mrNone",   "mrOk",       "mrCancel",     "mrAbort",      "mrRetry",    "mrIgnore",
                         "mrYes",    "mrNo",       "mrAll",        "mrNoToAll",    "mrYesToAll", "bsNone",
                         "bsSingle", "bsSizeable", "bsToolWindow", "bsSizeToolWin"};
    // crSize and crSizeAll share one value above yet are two names, each registered once.
    for (const char* c :
         {"crDefault",  "crNone",     "crArrow",    "crCross",     "crIBeam",     "crSize",
          "crSizeNESW", "crSizeNS",   "crSizeNWSE", "crSizeWE",    "crUpArrow",   "crHourGlass",
          "crDrag",     "crNoDrop",   "crHSplit",   "crVSplit",    "crMultiDrag", "crSQLWait",
          "crNo",       "crAppStart", "crHelp",     "crHandPoint", "crSizeAll"})
        names << QString::fromLatin1(c);
    for (const char* k :
         {"VK_RBUTTON", "VKCANCEL",    "VKMBUTTON",  "VKBACK",    "VKTAB",    "VKRETURN",  "VKSHIFT",
          "VKCONTROL",  "VKMENU",      "VKPAUSE",    "VKCAPITAL", "VKESCAPE", "VKSPACE",   "VKPRIOR",
          "VKNEXT",     "VKEND",       "VKHOME",     "VKLEFT",    "VKUP",     "VKRIGHT",   "VKDOWN",
          "VKINSERT",   "VKDELETE",    "VKHELP",     "VKLWIN",    "VKRWIN",   "VKAPPS",    "VKMULTIPLY",
          "VKADD",      "VKSEPARATOR", "VKSUBTRACT", "VKDECIMAL", "VKDIVIDE", "VKNUMLOCK", "VKSCROLL"})
        names << QString::fromLatin1(k);
    for (int i = 0; i <= 9; ++i)
        names << QStringLiteral("VKNUMPAD%1").arg(i);
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("VKF%1").arg(i);
    // 16 modal result and border style names, 23 cursors, 35 keys, 10 numpad keys and 12 function
    // keys make 96.
    EXPECT_EQ(names.size(), 96);
    for (const QString& n : names)
        EXPECT_EQ(occurrences(n), 1) << n.toStdString();

    struct {
        const char* name;
        const char* ancestor;
    } classes[] = {
        {"TControl", "TFmxObject"},
        {"TStyledControl", "TControl"},
        {"TTextControl", "TStyledControl"},
        {"TPanel", "TStyledControl"},
        {"TCalloutPanel", "TPanel"},
        {"TLabel", "TTextControl"},
        {"TCustomButton", "TTextControl"},
        {"TButton", "TCustomButton"},
        {"TSpeedButton", "TCustomButton"},
        {"TCheckBox", "TTextControl"},
        {"TRadioButton", "TTextControl"},
        {"TGroupBox", "TTextControl"},
        {"TStatusBar", "TStyledControl"},
        {"TToolBar", "TStyledControl"},
        {"TSizeGrip", "TStyledControl"},
        {"TSplitter", "TStyledControl"},
        {"TProgressBar", "TStyledControl"},
        {"TThumb", "TStyledControl"},
        {"TCustomTrack", "TStyledControl"},
        {"TTrack", "TCustomTrack"},
        {"TTrackBar", "TCustomTrack"},
        {"TBitmapTrackBar", "TTrackBar"},
        {"TSwitch", "TCustomTrack"},
        {"TScrollBar", "TStyledControl"},
        {"TSmallScrollBar", "TScrollBar"},
        {"TAniIndicator", "TStyledControl"},
        {"TArcDial", "TStyledControl"},
        {"TExpanderButton", "TCustomButton"},
        {"TExpander", "TTextControl"},
        {"TImageControl", "TStyledControl"},
        {"TPathLabel", "TStyledControl"},
        {"TCustomEdit", "TStyledControl"},
        {"TEdit", "TCustomEdit"},
        {"TMemo", "TScrollBox"},
        {"TListBoxItem", "TTextControl"},
        {"TCustomListBox", "TScrollBox"},
        {"TListBox", "TCustomListBox"},
        {"TCustomComboBox", "TStyledControl"},
        {"TComboBox", "TCustomComboBox"},
        {"TCommonCustomForm", "TFmxObject"},
        {"TCustomForm", "TCommonCustomForm"},
        {"TForm", "TCustomForm"},
        {"TDataModule", "TComponent"},
        {"TApplication", "TComponent"},
    };
    // The table holds 44 classes.
    EXPECT_EQ(std::size(classes), 44u);
    for (const auto& c : classes) {
        mb::TfsClassVariable* cls = global()->FindClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.name;
        // A class name occurring twice, even differing only in case, fails here.
        EXPECT_EQ(occurrences(QString::fromLatin1(c.name)), 1) << c.name;
    }
    // Registered twice in the table, with the members once.
    EXPECT_NE(global()->FindClass(QStringLiteral("TStyledControl"))->Find(QStringLiteral("StyleLookup")),
              nullptr);
    // TModalResult is registered as an integer type, so ShowModal results compare with plain
    // integers.
    EXPECT_EQ(global()->Find(QStringLiteral("TModalResult"))->Typ(), mb::fvtInt);
    // The Application object is registered in the global unit.
    EXPECT_NE(global()->Find(QStringLiteral("Application")), nullptr);
}

// What compiles: the controls' members are not reached through the classes
// whose registered ancestor is TScrollBox, but those can be made, parented
// and freed; ShowModal compares with the modal results.
TEST(Forms, MembersAreFoundThroughRegisteredAncestorsOnly) {
    struct {
        const char* body;
        bool compiles;
    } cases[] = {
        {"E.SetFocus;", true},
        {"M.SetFocus;", false},
        {"L.SetBounds(0, 0, 10, 10);", false},
        {"TControl(M).SetBounds(0, 0, 10, 10);", true},
        {"M := TMemo.Create(F); M.Parent := F; M.Free;", true},
        {"L := TListBox.Create(F); L.Parent := F; L.Items.Add('x');", true},
        {"if F.ShowModal = mrOk then F.Free;", true},
        {"E.Width := 10; M.Width := 20;", true},
    };
    for (const auto& c : cases) {
        // A fresh script per case, parented to the global unit so it sees the registrations; the
        // error message is printed when the outcome differs.
        mb::TfsScript script;
        script.SetParent(global());
        script.SetLines(QStringList{"var F: TForm; E: TEdit; M: TMemo; L: TListBox;", "begin",
                                    QString::fromLatin1(c.body), "end."});
        EXPECT_EQ(script.Compile(), c.compiles) << c.body << " " << script.ErrorMsg().toStdString();
    }
}

// The objects a script registered with Fire('name', Object), by name.
struct Registered {
    // Keyed by the name given to Fire; at() throws when a name was never fired.
    std::map<QString, mb::FmxQtObject*> objects;
    QWidget* widget(const QString& name) { return objects.at(name)->widget(); }
};

TEST(Forms, AFormBuiltByAScriptAnswersTheUser) {
    // Selects the Show policy before ShowModal runs, so the timed steps below have a modal loop to
    // act in.
    mb::setModalPolicy(mb::ModalPolicy::Show);
    GuiScript s;
    Registered r;
    // Each Fire stores its object, so the timed steps can reach the edit, list and check box.
    s.onFire = [&](const QString& what, mb::FmxQtObject* target) { r.objects[what] = target; };
    bool driven = false;
    QObject guard; // the steps go with the test
    // Once the modal loop runs: type and press Enter (the Default button
    // asks to close, refused once); then tick, pick and press F2, whose
    // handler sets the result.
    QTimer::singleShot(0, &guard, [&] {
        QWidget* edit = r.widget("edit");
        edit->activateWindow();
        edit->setFocus();
        QTest::keyClicks(edit, "xy");
        // Enter commits the edit, logging the change, and presses the Default button; its mrOk
        // reaches Query, which refuses the first close.
        QTest::keyClick(edit, Qt::Key_Return);
        // Scheduled anew so the second round runs only after the refused close, with the form
        // still open.
        QTimer::singleShot(0, &guard, [&] {
            QWidget* edit = r.widget("edit");
            auto* view = qobject_cast<QListWidget*>(r.widget("list"));
            ASSERT_NE(view, nullptr);
            QTest::mouseClick(r.widget("check"), Qt::LeftButton, {}, QPoint(5, 5));
            // Clicks the centre of row 1, the green item, so L.Selected and later L.ItemIndex
            // report it.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualItemRect(view->item(1)).center());
            // Focus goes back to the edit so F2 reaches EditKey, which sets ModalResult; Query
            // then allows the close.
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_F2);
            // Proves the second round ran before ShowModal returned.
            driven = true;
        });
    });
    const QString handlers = QStringLiteral(
        "var F: TForm; P: TPanel; E: TEdit; L: TListBox; C: TCheckBox; Ok, Cancel: TButton; Asked: Integer;\n"
        "function B(V: Boolean): string; begin if V then Result := 'T' else Result := 'F' end;\n"
        "procedure EditChange(Sender: TObject); begin Log('change ' + E.Text) end;\n"
        "procedure EditKey(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: Integer);\n"
        "begin\n"
        "  if Key = VKF2 then begin Log('F2'); F.ModalResult := mrOk end\n"
        "end;\n"
        "procedure CheckChange(Sender: TObject);\n"
        "begin if C.IsChecked then Log('checked') else Log('unchecked') end;\n"
        "procedure ListClick(Sender: TObject); begin Log('clicked ' + L.Selected.Text) end;\n"
        "procedure CancelClick(Sender: TObject); begin Log('cancel clicked') end;\n"
        "procedure Query(Sender: TObject; var CanClose: Boolean);\n"
        "begin\n"
        "  Asked := Asked + 1; CanClose := Asked > 1; Log('query ' + IntToStr(F.ModalResult))\n"
        "end;\n");
    const QString body = QStringLiteral(
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  F.Caption := 'Order';\n"
        "  F.ClientWidth := 320; F.ClientHeight := 240;\n"
        "  P := TPanel.Create(F); P.Parent := F; P.Align := alClient;\n"
        "  E := TEdit.Create(F); E.Parent := P; E.SetBounds(10, 10, 150, 22);\n"
        "  E.Text := 'start';\n"
        "  E.OnChange := 'EditChange'; E.OnKeyDown := 'EditKey';\n"
        "  L := TListBox.Create(F); L.Parent := P; L.Align := alBottom; L.Height := 100;\n"
        "  L.Items.Add('red'); L.Items.Add('green'); L.Items.Add('blue');\n"
        "  TControl(L).OnClick := 'ListClick';\n"
        "  C := TCheckBox.Create(F); C.Parent := P; C.SetBounds(170, 10, 120, 20); C.Text := 'Gift';\n"
        "  C.OnChange := 'CheckChange';\n"
        "  Ok := TButton.Create(F); Ok.Parent := P; Ok.SetBounds(170, 40, 70, 24); Ok.Text := 'OK';\n"
        "  Ok.ModalResult := mrOk; Ok.Default := True;\n"
        "  Cancel := TButton.Create(F); Cancel.Parent := P; Cancel.SetBounds(245, 40, 70, 24);\n"
        "  Cancel.Text := 'Cancel'; Cancel.ModalResult := mrCancel; Cancel.Cancel := True;\n"
        "  Cancel.OnClick := 'CancelClick';\n"
        "  F.OnCloseQuery := 'Query';\n"
        "  Log(FloatToStr(P.Width) + 'x' + FloatToStr(P.Height) + ' ' + IntToStr(L.Count) + ' ' + E.Text);\n"
        "  Fire('edit', E); Fire('list', L); Fire('check', C);\n"
        "  if F.ShowModal = mrOk then Log('ok');\n"
        "  Log(E.Text + ' ' + IntToStr(L.ItemIndex) + ' ' + B(C.IsChecked));\n"
        "  F.Free;\n"
        "end.\n");
    // An empty string means the script ran without error.
    EXPECT_EQ(s.run(handlers + body), QString());
    EXPECT_TRUE(driven);
    // The panel fills the 320x240 client area; query 1 appears twice because the first close is
    // refused; the final line shows the typed text, row 1 and the ticked box.
    EXPECT_EQ(s.log, (QStringList{"320x240 3 start", "change startxy", "query 1", "checked", "clicked green",
                                  "F2", "query 1", "ok", "startxy 1 T"}));
}

} // namespace

namespace {

TEST(Forms, ScriptsReadAndWriteTheirControls) {
    GuiScript s;
    QListWidget* view = nullptr;
    // Runs at Fire time: three rows with c last, and row 1 current after ItemIndex := 1.
    s.onFire = [&](const QString&, mb::FmxQtObject* target) {
        view = qobject_cast<QListWidget*>(target->widget());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->count(), 3);
        EXPECT_EQ(view->item(2)->text(), QStringLiteral("c"));
        EXPECT_EQ(view->currentRow(), 1);
    };
    const QString source = QStringLiteral(
        "var F: TForm; L: TListBox; I: TListBoxItem; M: TMemo; E: TEdit; C: TCheckBox; T: TTrackBar; S: "
        "TSwitch;\n"
        "  R1, R2: TfsRectF; Changes: Integer;\n"
        "procedure Changed(Sender: TObject); begin Changes := Changes + 1 end;\n"
        "procedure Never(Sender: TObject); begin Log('never') end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  L := TListBox.Create(F); L.Parent := F;\n"
        "  L.Items.Add('a'); L.Items.Add('b');\n"
        "  I := TListBoxItem.Create(L); I.Parent := L; I.Text := 'c';\n"
        "  Log(L.Items.CommaText + ' ' + IntToStr(L.Count));\n"
        "  L.ItemIndex := 1; Fire('list', L);\n"
        "  Log(L.Selected.Text + ' ' + L.ListItems[2].Text);\n"
        "  L.ListItems[0] := I;\n"
        "  L.Items.Delete(0);\n"
        "  Log(L.ListItems[0].Text + ' ' + IntToStr(L.Count) + ' ' + IntToStr(I.Index));\n"
        "  L.ItemIndex := 7; Log(IntToStr(L.ItemIndex));\n"
        "  if L.ItemByIndex(9) = nil then Log('none');\n"
        "  M := TMemo.Create(F); M.Parent := F;\n"
        "  M.Lines.Add('one'); M.Lines.Add('two');\n"
        "  M.OnChange := 'Changed';\n"
        "  M.Lines[1] := 'TWO';\n"
        "  Log(M.Text + ' ' + IntToStr(Changes));\n"
        "  E := TEdit.Create(F); E.Parent := F; E.Text := 'before';\n"
        "  E.OnChange := 'Changed'; E.Text := 'after'; E.Text := 'after';\n"
        "  C := TCheckBox.Create(F); C.Parent := F; C.IsChecked := True;\n"
        "  C.OnChange := 'Changed'; C.IsChecked := False;\n"
        "  T := TTrackBar.Create(F); T.Parent := F; T.Max := 10;\n"
        "  T.OnChange := 'Changed'; T.Value := 25; T.OnTracking := 'Never';\n"
        "  Log(FloatToStr(T.Value) + ' ' + IntToStr(Changes));\n"
        "  S := TSwitch.Create(F); S.Parent := F; S.OnSwitch := 'Changed'; S.IsChecked := True;\n"
        "  S.Value := 60; Log(FloatToStr(S.Value) + ' ' + IntToStr(Changes));\n"
        "  F.OnShow := 'Never'; F.OnHide := 'Never';\n"
        "  F.Show; F.Hide;\n"
        "  R1 := E.BoundsRect; R2 := E.BoundsRect;\n"
        "  R1.Left := 50;\n"
        "  Log(B(R1 <> R2) + ' ' + FloatToStr(R2.Left) + ' ' + FloatToStr(E.BoundsRect.Left));\n"
        "  R1.Free; R2.Free;\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(QStringLiteral("function B(V: Boolean): string; begin if V then Result := 'T' else "
                                   "Result := 'F' end;\n") +
                    source),
              QString());
    EXPECT_NE(view, nullptr);
    // An item parented to the list counts among Items; ItemIndex 7 is out of range and reads -1;
    // setting the same edit text twice counts once; the track bar clamps 25 to Max 10 and
    // OnTracking, set afterwards, never runs; S.Value := 60 adds no change; each BoundsRect read
    // is a separate object, so R2 and the edit stay at 0.
    EXPECT_EQ(s.log,
              (QStringList{"a,b,c 3", "b c", "b 2 1", "-1", "none", "one\nTWO 1", "10 4", "60 5", "T 0 0"}));
}

} // namespace

namespace {

// A form run modally while the test closes its window or clicks its OK
// button; what OnCloseQuery and OnClose answer decides what ShowModal gives.
TEST(Forms, ClosingAsksTheFormAndDecidesTheResult) {
    // Selects the Show policy, so each ShowModal runs a loop in which the timed steps act.
    mb::setModalPolicy(mb::ModalPolicy::Show);
    struct Case {
        const char* name;
        const char* onClose; // the statement that sets Action
        bool refuseFirstQuery;
        const char* first; // "close" the window or "ok" the button
        QStringList expected;
        // Read after ShowModal returns: 1 when the form's window still exists, 0 when it was
        // freed.
        int formsAlive; // forms still there after ShowModal returned
    } cases[] = {
        {"window closed", "", false, "close", {"query 0", "close 1", "2"}, 1},
        {"button", "", false, "ok", {"query 1", "close 1", "1"}, 1},
        {"query refuses, then the button", "", true, "ok", {"query 1", "query 1", "close 1", "1"}, 1},
        {"caNone keeps it open",
         "if Closes = 1 then Action := caNone;",
         false,
         "ok",
         {"query 1", "close 1", "query 1", "close 1", "1"},
         1},
        {"caFree frees it", "Action := caFree;", false, "close", {"query 0", "close 1", "destroy", "2"}, 0},
        {"caFree after the button",
         "Action := caFree;",
         false,
         "ok",
         {"query 1", "close 1", "destroy", "1"},
         0},
        {"Escape clicks the Cancel button", "", false, "escape", {"query 2", "close 1", "2"}, 1},
    };
    for (const Case& c : cases) {
        GuiScript s;
        mb::FmxQtObject* form = nullptr;
        mb::FmxQtObject* ok = nullptr;
        // A QPointer becomes null when its widget is destroyed, which tells a freed form from a
        // hidden one.
        QPointer<QWidget> window;
        int alive = -1;
        s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
            if (what == "form") {
                form = target;
                window = target->widget();
            } else if (what == "ok") {
                ok = target;
            } else {
                // Only the after Fire lands here, once ShowModal has returned.
                alive = window.isNull() ? 0 : 1;
            }
        };
        QObject guard;
        int steps = 0;
        // Each time the loop runs: the first action, then the OK button.
        std::function<void()> step = [&] {
            // Capped at four steps; after that the step stops rescheduling itself, and guard drops
            // any pending timer when the case ends.
            if (++steps > 4)
                return;
            // Only the first step acts on the form itself, and only for close or escape; every
            // other step clicks OK once it is known.
            QWidget* w = steps == 1 && QLatin1String(c.first) != "ok" ? form->widget() : nullptr;
            if (w != nullptr && QLatin1String(c.first) == "close")
                w->close();
            else if (w != nullptr)
                QTest::keyClick(w, Qt::Key_Escape);
            else if (ok != nullptr)
                QTest::mouseClick(ok->widget(), Qt::LeftButton);
            QTimer::singleShot(0, &guard, step);
        };
        QTimer::singleShot(0, &guard, step);
        const QString source =
            QStringLiteral("var F: TForm; Ok, Cancel: TButton; Queries, Closes: Integer; Alive: Boolean;\n"
                           "procedure Query(Sender: TObject; var CanClose: Boolean);\n"
                           "begin\n"
                           "  Queries := Queries + 1; Log('query ' + IntToStr(F.ModalResult));\n") +
            (c.refuseFirstQuery ? QStringLiteral("  CanClose := Queries > 1;\n") : QString()) +
            QStringLiteral("end;\n"
                           "procedure Destroyed(Sender: TObject); begin Log('destroy') end;\n"
                           "procedure Close(Sender: TObject; var Action: TCloseAction);\n"
                           "begin\n"
                           "  Closes := Closes + 1; if Action = caHide then Log('close 1');\n") +
            QString::fromLatin1(c.onClose) +
            QStringLiteral(
                "\nend;\n"
                "begin\n"
                "  F := TForm.CreateNew(nil); F.Caption := 'Closing';\n"
                "  Ok := TButton.Create(F); Ok.Parent := F; Ok.ModalResult := mrOk;\n"
                "  Cancel := TButton.Create(F); Cancel.Parent := F; Cancel.ModalResult := mrCancel;\n"
                "  Cancel.Cancel := True;\n"
                "  F.OnCloseQuery := 'Query'; F.OnClose := 'Close'; F.OnDestroy := 'Destroyed';\n"
                "  Fire('form', F); Fire('ok', Ok);\n"
                "  Log(IntToStr(F.ShowModal));\n"
                "  Fire('after', nil);\n"
                "end.\n");
        // Window close: ModalResult 0 at the query, ShowModal 2. Button: 1. Escape presses the
        // Cancel button, so the query sees 2. caNone keeps the form for the next OK click; caFree
        // logs destroy before the result and leaves no window.
        EXPECT_EQ(s.run(source), QString()) << c.name;
        EXPECT_EQ(s.log, c.expected) << c.name;
        EXPECT_EQ(alive, c.formsAlive) << c.name;
    }
}

} // namespace

namespace {

// Menu items and menu bars are text and styled controls: a script makes
// them, names them and hears their clicks.
TEST(Forms, ScriptsMakeMenuBarsAndItemsWithTextAndClicks) {
    GuiScript s;
    QStringList shown;
    // For bar, lists the top menu's captions and those of its first menu; for any other name,
    // triggers the item's QAction as a user click would.
    s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
        if (what == "bar") {
            auto* bar = qobject_cast<QMenuBar*>(target->widget());
            ASSERT_NE(bar, nullptr);
            for (QAction* a : bar->actions())
                shown << a->text();
            ASSERT_NE(bar->actions().front()->menu(), nullptr);
            for (QAction* a : bar->actions().front()->menu()->actions())
                shown << a->text();
        } else {
            auto* action = qobject_cast<QAction*>(target->nativeObject());
            ASSERT_NE(action, nullptr);
            action->trigger();
        }
    };
    const QString source = QStringLiteral(
        "var F: TForm; Bar: TMenuBar; FileItem, OpenItem: TMenuItem;\n"
        "procedure Open(Sender: TObject); begin Log('open ' + TMenuItem(Sender).Text) end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  Bar := TMenuBar.Create(F); Bar.Parent := F; Bar.Align := alTop; Bar.Height := 24;\n"
        "  FileItem := TMenuItem.Create(Bar); FileItem.Parent := Bar; FileItem.Text := 'File';\n"
        "  OpenItem := TMenuItem.Create(FileItem); OpenItem.Parent := FileItem; OpenItem.Text := 'Open';\n"
        "  OpenItem.OnClick := 'Open';\n"
        "  Fire('bar', Bar); Fire('click', OpenItem);\n"
        "  Log(FloatToStr(Bar.Width));\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(shown, (QStringList{"File", "Open"}));
    // The handler logs the item's own text; the second entry is the bar's width after alTop
    // alignment.
    EXPECT_EQ(s.log, (QStringList{"open Open", "640"}));
}

// A form's main menu takes the top of the window; the client area, where
// the controls sit, starts below it.
TEST(Forms, TheMainMenuSitsAboveTheClientArea) {
    GuiScript s;
    int barBottom = -1, panelTop = -1;
    // Finds the one menu bar in the panel's window; QRect::bottom() is inclusive, hence the +1 for
    // the first row below the bar.
    s.onFire = [&](const QString&, mb::FmxQtObject* target) {
        QWidget* panel = target->widget();
        const auto bars = panel->window()->findChildren<QMenuBar*>();
        ASSERT_EQ(bars.size(), 1);
        barBottom = bars.front()->geometry().bottom() + 1;
        panelTop = panel->mapTo(panel->window(), QPoint(0, 0)).y();
    };
    const QString source = QStringLiteral(
        "var F: TForm; M: TMainMenu; I: TMenuItem; P: TPanel;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  F.SetBounds(0, 0, 300, 200);\n"
        "  P := TPanel.Create(F); P.Parent := F; P.Align := alClient;\n"
        "  M := TMainMenu.Create(F); M.Parent := F;\n"
        "  I := TMenuItem.Create(M); I.Parent := M; I.Text := 'File';\n"
        "  Log(IntToStr(Round(P.Height) - F.ClientHeight) + ' ' + B(F.ClientHeight < 200));\n"
        "  F.ClientHeight := 150;\n"
        "  Log(IntToStr(F.ClientHeight) + ' ' + FloatToStr(P.Height) + ' ' + B(F.Height > 150));\n"
        "  Fire('panel', P);\n"
        "  M.Free;\n"
        "  Log(IntToStr(F.ClientHeight - F.Height));\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(QStringLiteral("function B(V: Boolean): string; begin if V then Result := 'T' else "
                                   "Result := 'F' end;\n") +
                    source),
              QString());
    // The panel fills the client area and the menu takes part of the 200 high form; setting
    // ClientHeight to 150 makes the form taller than 150; once the menu is freed, client and form
    // heights match.
    EXPECT_EQ(s.log, (QStringList{"0 T", "150 150 T", "0"}));
    EXPECT_GT(barBottom, 0);
    // The panel starts on the first row below the bar.
    EXPECT_EQ(panelTop, barBottom);
}

// PaintTo paints a control, its paint handlers included, onto a bitmap's
// canvas; outside paint events the control's canvas draws nothing.
TEST(Forms, PaintToDrawsTheControlAndItsHandlersOntoACanvas) {
    GuiScript s;
    // The 40x20 panel is painted into an 80x40 rect, so each side doubles: the handler fills the
    // left half of its own rect, 0 to 20, which covers 0 to 40 on the bitmap.
    const QString source = QStringLiteral(
        "var F: TForm; P: TPanel; B: TBitmap; R: TfsRectF;\n"
        "function Hx(V: Integer): string; begin Result := Format('%.8x', [V]) end;\n"
        "procedure Paint(Sender: TObject; Canvas: TCanvas; ARect: TfsRectF);\n"
        "var Half: TfsRectF;\n"
        "begin\n"
        "  Half := TfsRectF.Create; Half.Right := ARect.Right / 2; Half.Bottom := ARect.Bottom;\n"
        "  Canvas.Fill.Color := claLime; Canvas.FillRect(Half, 0, 0, 15, 1, 0);\n"
        "  Half.Free;\n"
        "end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  P := TPanel.Create(F); P.Parent := F; P.SetBounds(0, 0, 40, 20);\n"
        "  TControl(P).OnPaint := 'Paint';\n"
        "  if not P.Canvas.BeginScene then Log('no scene outside painting');\n"
        "  B := TBitmap.Create(80, 40);\n"
        "  R := TfsRectF.Create; R.Right := 80; R.Bottom := 40;\n"
        "  B.Canvas.BeginScene;\n"
        "  B.Canvas.Clear(claBlue);\n"
        "  P.PaintTo(B.Canvas, R, nil);\n"
        "  B.Canvas.EndScene;\n"
        "  Log(Hx(B.Pixels[10, 20]) + ' ' + Hx(B.Pixels[60, 20]) + ' ' + Hx(B.Pixels[79, 0]));\n"
        "  R.Free; B.Free; F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    ASSERT_EQ(s.log.size(), 2);
    EXPECT_EQ(s.log[0], QStringLiteral("no scene outside painting"));
    // Hx gives eight hex digits per pixel; the third pixel is logged but not checked.
    const QStringList pixels = s.log[1].split(u' ');
    // The left half is the handler's green, stretched over the picture; the
    // right half the panel's own background, not the blue behind it.
    EXPECT_EQ(pixels[0], QStringLiteral("FF00FF00"));
    EXPECT_NE(pixels[1], QStringLiteral("FF00FF00"));
    EXPECT_NE(pixels[1], QStringLiteral("FF0000FF"));
}

} // namespace

namespace {

// Application.ProcessMessages handles what waits once: a posted click runs
// its handler before the next statement, and the handler's error comes out
// of ProcessMessages.
TEST(Forms, ProcessMessagesRunsWaitingEvents) {
    GuiScript s;
    // Posting, not sending, leaves the press and release waiting until something processes events.
    s.onFire = [](const QString&, mb::FmxQtObject* target) {
        QWidget* w = target->widget();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                w, new QMouseEvent(t, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                                   t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                   Qt::NoModifier));
    };
    const QString source =
        QStringLiteral("var F: TForm; Btn: TButton; Clicks: Integer;\n"
                       "procedure Click(Sender: TObject);\n"
                       "begin\n"
                       "  Clicks := Clicks + 1; Log('click');\n"
                       "  if Clicks = 2 then RaiseException('second click');\n"
                       "end;\n"
                       "begin\n"
                       "  F := TForm.CreateNew(nil);\n"
                       "  Btn := TButton.Create(F); Btn.Parent := F; Btn.OnClick := 'Click';\n"
                       "  F.Show;\n"
                       "  Fire('post', Btn); Log('posted');\n"
                       "  Application.ProcessMessages; Log('processed');\n"
                       "  Fire('post', Btn);\n"
                       "  try\n"
                       "    Application.ProcessMessages;\n"
                       "  except\n"
                       "    Log('caught ' + ExceptionMessage);\n"
                       "  end;\n"
                       "  F.Free;\n"
                       "end.\n");
    // The first click waits for the first ProcessMessages; the second click raises, and the error
    // leaves ProcessMessages into the script's except block.
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"posted", "click", "processed", "click", "caught second click"}));
}

} // namespace

namespace {

TEST(Forms, TabMovesByTabOrder) {
    mb::TForm form;
    std::vector<mb::TEdit*> edits;
    // The edits are made with tab orders 2, 1 and 0, so edits[2] comes first in tab order and
    // edits[0] last.
    for (int order : {2, 1, 0}) {
        auto* e = new mb::TEdit;
        e->SetParent(&form);
        e->SetTabOrder(order);
        edits.push_back(e);
    }
    // The edit Tab reaches next from one (other widgets of the chain skipped).
    auto next = [&](mb::TEdit* from) -> mb::TEdit* {
        // Walks the focus chain from one edit until it returns to it, so nullptr means no other
        // edit is on the chain.
        for (QWidget* w = from->widget()->nextInFocusChain(); w != from->widget(); w = w->nextInFocusChain())
            for (mb::TEdit* e : edits)
                if (e->widget() == w)
                    return e;
        return nullptr;
    };
    // The chain is made before the event loop hands on a key.
    QCoreApplication::processEvents();
    // Against the order they were made in.
    EXPECT_EQ(next(edits[2]), edits[1]);
    // Tab order 0, 1, 2 gives edits[2], edits[1], edits[0], against creation order.
    EXPECT_EQ(next(edits[1]), edits[0]);
}

} // namespace
