// Objects that a handler frees while the toolkit or an operation of the
// script still uses them: rows of a view that is changing, the target of
// PaintTo, a form that is being shown, a window that is being activated.
// The script sees them gone at once ("Invalid object reference"); they go
// for good once nothing uses them, and nothing is left behind.
#include "GuiScript.h"

#include "engine/gui/framework/FmxQtObject.h"
#include "engine/runtime/ModalLoop.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// Qt's complaints about a model changed in the middle of a change of it.
QStringList gModelWarnings;

void keepModelWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("QAbstractItemModel")) ||
        message.contains(QLatin1String("Invalid index")))
        gModelWarnings << message;
}

struct Case {
    const char* name;
    std::string victim; // what the handler frees, once
    std::string body;   // builds, binds and lets the handler run
    QStringList expected;
};

// Runs each case: the handlers call Victim once; Kill(X) frees X and logs
// "freed" or the error. Afterwards the form goes, the event loop runs, and
// no framework object may be left, nor a window on screen. A watchdog closes
// whatever still shows after two seconds and ends a modal loop still
// running, which fails the case.
void runCases(const char* decls, const std::vector<Case>& cases) {
    mb::setModalPolicy(mb::ModalPolicy::Show);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gModelWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepModelWarnings);
        bool rescued = false;
        {
            QObject guard;
            QTimer::singleShot(2000, &guard, [&rescued] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) {
                        rescued = true;
                        w->close();
                    }
                if (mb::ModalLoop::depth() > 0) {
                    rescued = true;
                    mb::ModalLoop::abortAll();
                }
            });
            GuiScript s;
            const QString source =
                QString::fromLatin1(decls) +
                QStringLiteral(
                    "var Done: Boolean;\n"
                    "procedure Kill(X: TObject);\n"
                    "begin try X.Free; Log('freed') except Log(ExceptionMessage) end end;\n"
                    "procedure Victim;\nbegin\n  if Done then Exit;\n  Done := True;\n  %1\nend;\n")
                    .arg(QString::fromStdString(c.victim)) +
                QStringLiteral("%1\nbegin\n%2\n  try F.Free except end;\nend.\n")
                    .arg(
                        QStringLiteral("procedure Changed(Sender: TObject); begin Victim end;\n"
                                       "procedure Painted(Sender: TObject); begin Log('paint'); Victim end;\n"
                                       "procedure Closing(Sender: TObject; var CanClose: Boolean);\n"
                                       "begin Victim; CanClose := False end;\n"),
                        QString::fromStdString(c.body));
            EXPECT_EQ(s.run(source), QString());
            EXPECT_EQ(s.log, c.expected);
            QCoreApplication::processEvents();
        }
        qInstallMessageHandler(previous);
        EXPECT_EQ(gModelWarnings, QStringList());
        EXPECT_FALSE(rescued) << "a window stayed until it was closed";
        EXPECT_EQ(mb::ModalLoop::depth(), 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        EXPECT_TRUE(mb::FmxQtObject::all().empty());
    }
}

// A tree view, a tab control or a combo box whose OnChange frees an item,
// the view or the form while the view is taking rows out or changing its
// selection: the view finishes its change first.
TEST(FreedInUse, WhatAViewsHandlerFreesWaitsUntilTheViewHasChanged) {
    const char* decls =
        "var F: TForm; TV: TTreeView; P, A, B, C: TTreeViewItem; TC: TTabControl; T1, T2, T3: TTabItem;\n"
        "  CB: TComboBox;\n"
        "function Item(Parent: TFmxObject; Text: string): TTreeViewItem;\n"
        "begin Result := TTreeViewItem.Create(F); Result.Text := Text; Result.Parent := Parent end;\n"
        "function Tab(Text: string): TTabItem;\n"
        "begin Result := TTabItem.Create(F); Result.Text := Text; Result.Parent := TC end;\n";
    const char* tree = "  F := TForm.CreateNew(nil); TV := TTreeView.Create(F); TV.Parent := F;\n";
    const char* tabs = "  F := TForm.CreateNew(nil); TC := TTabControl.Create(F); TC.Parent := F;\n"
                       "  T1 := Tab('one'); T2 := Tab('two'); T3 := Tab('three'); TC.ActiveTab := T1;\n"
                       "  TC.OnChange := 'Changed';\n";
    const char* combo = "  F := TForm.CreateNew(nil); CB := TComboBox.Create(F); CB.Parent := F;\n"
                        "  CB.Items.Add('a'); CB.Items.Add('b'); CB.Items.Add('c'); CB.ItemIndex := 0;\n"
                        "  CB.OnChange := 'Changed';\n";
    const std::string two = std::string(tree) +
                            "  A := Item(TV, 'A'); B := Item(TV, 'B'); TV.Selected := A;\n"
                            "  TV.OnChange := 'Changed';\n";
    const std::string branch =
        std::string(tree) +
        "  P := Item(TV, 'P'); A := Item(P, 'A'); B := Item(P, 'B'); C := Item(TV, 'C');\n"
        "  P.IsExpanded := True; TV.Selected := A; TV.OnChange := 'Changed';\n";
    const std::vector<Case> cases = {
        {"Clear, the handler frees the item whose row goes",
         "Kill(A);",
         two + "  TV.Clear;\n  Log(IntToStr(TV.Count));",
         {"Invalid object reference", "0"}},
        {"the selected item freed, the handler frees it again",
         "Kill(A);",
         two + "  A.Free;\n  Log(IntToStr(TV.Count));",
         {"Invalid object reference", "1"}},
        {"DeleteChildren, the handler frees another item",
         "Kill(C);",
         branch + "  P.DeleteChildren;\n  Log(IntToStr(TV.GlobalCount));",
         {"freed", "1"}},
        {"Selected := B, the handler frees B, which the view still selects",
         "Kill(B); if TV.Selected = nil then Log('nil selected');",
         two + "  TV.Selected := B;\n  Log(IntToStr(TV.Count));",
         {"freed", "nil selected", "1"}},
        {"an item freed, the handler frees its parent",
         "Kill(P);",
         branch + "  A.Free;\n  Log(IntToStr(TV.GlobalCount));",
         {"freed", "1"}},
        {"an item freed, the handler moves another under a third",
         "C.Parent := B; Log('moved');",
         branch + "  A.Free;\n  Log(IntToStr(TV.Count) + ' ' + IntToStr(TV.GlobalCount) + ' ' + "
                  "C.ParentItem.Text);",
         {"moved", "1 3 B"}},
        {"Clear, the handler frees the tree view",
         "Kill(TV);",
         two + "  TV.Clear;\n  try Log(IntToStr(TV.Count)) except Log(ExceptionMessage) end;",
         {"freed", "Invalid object reference"}},
        {"an item freed, the handler frees the form",
         "Kill(F);",
         two + "  A.Free;\n  try Log(IntToStr(TV.Count)) except Log(ExceptionMessage) end;",
         {"freed", "Invalid object reference"}},
        {"a box checked, the handler frees its item and the tree",
         "Kill(A); Kill(TV);",
         std::string(tree) + "  TV.ShowCheckboxes := True; A := Item(TV, 'A'); B := Item(A, 'B');\n"
                             "  TV.OnChangeCheck := 'Changed';\n  B.IsChecked := True;\n"
                             "  try B.IsChecked := False except Log(ExceptionMessage) end;",
         {"freed", "freed", "Invalid object reference"}},
        {"the active tab freed, the handler frees it again",
         "Kill(T1);",
         std::string(tabs) + "  T1.Free;\n  Log(IntToStr(TC.TabCount) + ' ' + TC.ActiveTab.Text);",
         {"Invalid object reference", "2 two"}},
        {"ActiveTab := T2, the handler frees T2",
         "Kill(T2);",
         std::string(tabs) + "  TC.ActiveTab := T2;\n  Log(IntToStr(TC.TabCount));",
         {"freed", "2"}},
        {"the active tab freed, the handler frees the tab control",
         "Kill(TC);",
         std::string(tabs) + "  T1.Free;\n  try Log(IntToStr(TC.TabCount)) except Log(ExceptionMessage) end;",
         {"freed", "Invalid object reference"}},
        {"ItemIndex := 1, the handler frees that item",
         "Kill(CB.ListItems[1]);",
         std::string(combo) + "  CB.ItemIndex := 1;\n  Log(IntToStr(CB.Count) + ' ' + CB.Items[1]);",
         {"freed", "2 c"}},
        {"ItemIndex := 1, the handler frees the combo box",
         "Kill(CB);",
         std::string(combo) +
             "  CB.ItemIndex := 1;\n  try Log(IntToStr(CB.Count)) except Log(ExceptionMessage) end;",
         {"freed", "Invalid object reference"}},
    };
    runCases(decls, cases);
}

// PaintTo runs the paint handlers of the control and its children while it
// holds the canvas it draws onto: a handler that frees the bitmap, the
// control the canvas belongs to, the painted control or its form leaves the
// call drawing nothing into freed memory.
TEST(FreedInUse, WhatPaintToDrawsOntoWaitsUntilItIsDone) {
    const char* decls = "var F: TForm; PB, Q: TPaintBox; P: TPanel; I: TImage; B: TBitmap; R: TfsRectF;\n"
                        "  Cv: TCanvas;\n";
    const std::string box =
        "  F := TForm.CreateNew(nil);\n"
        "  PB := TPaintBox.Create(F); PB.Parent := F; PB.SetBounds(0, 0, 40, 40);\n"
        "  PB.OnPaint := 'Painted';\n"
        "  B := TBitmap.Create(40, 40); R := TfsRectF.Create; R.Right := 40; R.Bottom := 40;\n";
    const std::string gone = "  try Log(IntToStr(B.Width)) except Log(ExceptionMessage) end;\n  R.Free;";
    const QStringList freed = {"paint", "freed", "Invalid object reference"};
    const std::vector<Case> cases = {
        {"onto a bitmap that OnPaint frees", "Kill(B);", box + "  PB.PaintTo(B.Canvas, R, nil);\n" + gone,
         freed},
        {"onto a bitmap in a scene that OnPaint frees", "Kill(B);",
         box + "  Cv := B.Canvas; Cv.BeginScene;\n  PB.PaintTo(Cv, R, nil);\n"
               "  try Cv.EndScene except Log(ExceptionMessage) end;\n  R.Free;",
         freed},
        {"onto a bitmap that a child's OnPaint frees", "Kill(B);",
         box +
             "  P := TPanel.Create(F); P.Parent := F; P.SetBounds(0, 0, 40, 40); PB.Parent := P;\n"
             "  P.PaintTo(B.Canvas, R, nil);\n" +
             gone,
         freed},
        {"onto another control's canvas, the control freed", "Kill(Q);",
         box + "  Q := TPaintBox.Create(F); Q.Parent := F;\n  PB.PaintTo(Q.Canvas, R, nil);\n"
               "  try Q.Repaint except Log(ExceptionMessage) end;\n  B.Free; R.Free;",
         freed},
        {"onto an image's bitmap, the image freed", "Kill(I);",
         box + "  I := TImage.Create(F); I.Parent := F; I.Bitmap.SetSize(40, 40);\n"
               "  PB.PaintTo(I.Bitmap.Canvas, R, nil);\n"
               "  try I.Repaint except Log(ExceptionMessage) end;\n  B.Free; R.Free;",
         freed},
        {"the painted control freed", "Kill(PB);",
         box + "  PB.PaintTo(B.Canvas, R, nil);\n"
               "  try PB.Repaint except Log(ExceptionMessage) end;\n  B.Free; R.Free;",
         freed},
        {"the painted control's form freed", "Kill(F);",
         box + "  PB.PaintTo(B.Canvas, R, nil);\n"
               "  try PB.Repaint except Log(ExceptionMessage) end;\n  B.Free; R.Free;",
         freed},
    };
    runCases(decls, cases);
}

// A form freed by an event that showing it fires at once (its own or a
// control's OnResize as the window takes its size, OnActivate, OnPaint, a
// control's OnEnter) or by its close query: the window goes, and ShowModal
// returns mrCancel, or the result set before.
TEST(FreedInUse, AFormFreedWhileItIsBeingShownGoesAndShowModalReturns) {
    const char* decls =
        "var F, O: TForm; P: TPanel; E: TEdit; T: TTimer;\n"
        "procedure Tick(Sender: TObject); begin T.Enabled := False; F.ModalResult := 1 end;\n";
    const std::string show =
        "  Log(IntToStr(F.ShowModal));\n  try F.Tag := 1; Log('there') except Log(ExceptionMessage) end;";
    const QStringList freed = {"freed", "2", "Invalid object reference"};
    const std::vector<Case> cases = {
        {"its OnResize frees it", "Kill(F);",
         "  F := TForm.CreateNew(nil); F.OnResize := 'Changed';\n" + show, freed},
        {"an alClient panel's OnResize frees it", "Kill(F);",
         "  F := TForm.CreateNew(nil); P := TPanel.Create(F); P.Parent := F; P.Align := alClient;\n"
         "  P.OnResize := 'Changed';\n" +
             show,
         freed},
        {"its OnResize releases it", "F.Release; Log('freed');",
         "  F := TForm.CreateNew(nil); F.OnResize := 'Changed';\n" + show, freed},
        {"its OnResize frees its owner", "Kill(O);",
         "  O := TForm.CreateNew(nil); F := TForm.CreateNew(O); F.OnResize := 'Changed';\n" + show, freed},
        {"its OnActivate frees it", "Kill(F);",
         "  F := TForm.CreateNew(nil); F.OnActivate := 'Changed';\n" + show, freed},
        {"its OnPaint frees it", "Kill(F);", "  F := TForm.CreateNew(nil); F.OnPaint := 'Changed';\n" + show,
         freed},
        {"an edit's OnEnter frees it", "Kill(F);",
         "  F := TForm.CreateNew(nil); E := TEdit.Create(F); E.Parent := F; E.OnEnter := 'Changed';\n" + show,
         freed},
        {"its OnCloseQuery frees it and refuses",
         "Kill(F);",
         "  F := TForm.CreateNew(nil); F.OnCloseQuery := 'Closing';\n"
         "  T := TTimer.Create(nil); T.Interval := 20; T.OnTimer := 'Tick';\n" +
             show + "\n  T.Free;",
         {"freed", "1", "Invalid object reference"}},
        {"Show, its OnResize frees it",
         "Kill(F);",
         "  F := TForm.CreateNew(nil); F.OnResize := 'Changed';\n  F.Show; Log('shown'); Pump;\n"
         "  try F.Tag := 1; Log('there') except Log(ExceptionMessage) end;",
         {"freed", "shown", "Invalid object reference"}},
    };
    runCases(decls, cases);
}

// A form freed by an event that another form's activation fires, while Qt
// is in the middle of that activation: the window goes once Qt is done
// with it.
TEST(FreedInUse, AFormFreedWhileAnotherIsActivatedGoesOnceTheToolkitIsDone) {
    const char* decls = "var F, F2: TForm; E: TEdit;\n";
    const std::string two = "  F := TForm.CreateNew(nil); F2 := TForm.CreateNew(nil);\n"
                            "  E := TEdit.Create(F); E.Parent := F;\n"
                            "  F.Show; E.SetFocus; Pump; Pump;\n";
    const std::string shown = "  F2.Show; Pump; Pump;\n";
    const std::string check = "  try F2.Tag := 1; Log('there') except Log(ExceptionMessage) end;";
    const QStringList freed = {"freed", "Invalid object reference"};
    const std::vector<Case> cases = {
        {"F's OnDeactivate frees F2 as F2.Show activates it", "Kill(F2);",
         two + "  F.OnDeactivate := 'Changed';\n" + shown + check, freed},
        {"an edit's OnExit frees F2 as F2.Show activates it", "Kill(F2);",
         two + "  E.OnExit := 'Changed';\n" + shown + check, freed},
        {"F's OnDeactivate frees F2 as F2.ShowModal shows it",
         "Kill(F2);",
         two + "  F.OnDeactivate := 'Changed';\n  Log(IntToStr(F2.ShowModal));\n" + check,
         {"freed", "2", "Invalid object reference"}},
        {"F2's OnActivate frees F", "Kill(F);",
         two + "  F2.OnActivate := 'Changed';\n" + shown +
             "  try F.Tag := 1; Log('there') except Log(ExceptionMessage) end;\n  F2.Free;",
         freed},
        {"F's OnDeactivate frees F", "Kill(F);",
         two + "  F.OnDeactivate := 'Changed';\n" + shown +
             "  try F.Tag := 1; Log('there') except Log(ExceptionMessage) end;\n  F2.Free;",
         freed},
    };
    runCases(decls, cases);
}

} // namespace
