// The forms module: its registrations, a form a script builds and the test
// drives as a user would, placement of controls, and the modal protocol.
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/forms/FormsModule.h"
#include "engine/gui/forms/TForm.h"
#include "engine/gui/framework/TControl.h"
#include "engine/modules/ClassMember.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/runtime/ModalLoop.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace guitest;

namespace {

mb::TfsScript* global() {
    initGuiEngine();
    return mb::ScriptGlobalUnit();
}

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
    for (const auto& c : constants) {
        mb::TfsCustomVariable* v = global()->Find(QString::fromLatin1(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->GetValue().toInt32(), c.value) << c.name;
    }
    EXPECT_EQ(global()->Find(QStringLiteral("VKRBUTTON")), nullptr);
    EXPECT_EQ(global()->Find(QStringLiteral("VK_RETURN")), nullptr);

    // The constants: modal results, cursors, border styles and keys, each once.
    QStringList names = {"mrNone",   "mrOk",       "mrCancel",     "mrAbort",      "mrRetry",    "mrIgnore",
                         "mrYes",    "mrNo",       "mrAll",        "mrNoToAll",    "mrYesToAll", "bsNone",
                         "bsSingle", "bsSizeable", "bsToolWindow", "bsSizeToolWin"};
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
    EXPECT_EQ(std::size(classes), 44u);
    for (const auto& c : classes) {
        mb::TfsClassVariable* cls = global()->FindClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.name;
        EXPECT_EQ(occurrences(QString::fromLatin1(c.name)), 1) << c.name;
    }
    // Registered twice in the table, with the members once.
    EXPECT_NE(global()->FindClass(QStringLiteral("TStyledControl"))->Find(QStringLiteral("StyleLookup")),
              nullptr);
    EXPECT_EQ(global()->Find(QStringLiteral("TModalResult"))->Typ(), mb::fvtInt);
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
        {"M := TMemo.Create(F); M.Parent := F; M.Free;", true},
        {"L := TListBox.Create(F); L.Parent := F; L.Items.Add('x');", true},
        {"if F.ShowModal = mrOk then F.Free;", true},
        {"E.Width := 10; M.Width := 20;", true},
    };
    for (const auto& c : cases) {
        mb::TfsScript script;
        script.SetParent(global());
        script.SetLines(QStringList{"var F: TForm; E: TEdit; M: TMemo; L: TListBox;", "begin",
                                    QString::fromLatin1(c.body), "end."});
        EXPECT_EQ(script.Compile(), c.compiles) << c.body << " " << script.ErrorMsg().toStdString();
    }
}

// The objects a script registered with Fire('name', Object), by name.
struct Registered {
    std::map<QString, mb::FmxQtObject*> objects;
    QWidget* widget(const QString& name) { return objects.at(name)->widget(); }
};

TEST(Forms, AFormBuiltByAScriptAnswersTheUser) {
    mb::setModalPolicy(mb::ModalPolicy::Show);
    GuiScript s;
    Registered r;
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
        QTest::keyClick(edit, Qt::Key_Return);
        QTimer::singleShot(0, &guard, [&] {
            QWidget* edit = r.widget("edit");
            auto* view = qobject_cast<QListWidget*>(r.widget("list"));
            ASSERT_NE(view, nullptr);
            QTest::mouseClick(r.widget("check"), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualItemRect(view->item(1)).center());
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_F2);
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
    EXPECT_EQ(s.run(handlers + body), QString());
    EXPECT_TRUE(driven);
    EXPECT_EQ(s.log, (QStringList{"320x240 3 start", "change startxy", "query 1", "checked", "clicked green",
                                  "F2", "query 1", "ok", "startxy 1 T"}));
}

} // namespace
