// Scripts with the extended controls on a form: drawing through a paint
// box, a timer that fires while events run, tab controls and tree views as
// scripts and the user drive them, calendars, images and file drops.
#include "GuiScript.h"

#include "engine/gui/extended/TDropTarget.h"
#include "engine/gui/extended/TTabControl.h"
#include "engine/gui/extended/TTreeView.h"
#include "engine/gui/extended/TTreeViewItem.h"
#include "engine/runtime/ModalLoop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// A GuiScript with "procedure Wait(Ms: Integer)": sleeps without running
// the event loop.
class ExtScript : public GuiScript {
public:
    // Wait blocks the thread with QThread::msleep, so no timer or queued event is handled while it
    // runs; its one Integer parameter is element 0 of params.
    ExtScript() {
        script.AddMethod(QStringLiteral("procedure Wait(Ms: Integer)"),
                         mb::TfsCallMethodEvent(
                             [](mb::ScriptObject*, const mb::HostClass*, const QString&, mb::Variant& params) {
                                 QThread::msleep(static_cast<unsigned long>(params.arrayElement(0).toInt32()));
                                 // Wait is a procedure, so an empty Variant is returned.
                                 return mb::Variant();
                             }));
    }
};

// Script helpers: Rect and Pt return new rectangle and point objects that the caller must Free,
// and Hx formats an integer as eight hex digits so pixels log in a fixed width.
const char* kHelpers =
    "function Rect(L, T, Rt, Bt: Single): TfsRectF;\n"
    "begin\n  Result := TfsRectF.Create;\n  Result.Left := L;\n  Result.Top := T;\n"
    "  Result.Right := Rt;\n  Result.Bottom := Bt;\nend;\n"
    "function Pt(X, Y: Single): TfsPointF;\n"
    "begin\n  Result := TfsPointF.Create;\n  Result.pX := X;\n  Result.pY := Y;\nend;\n"
    "function Hx(V: Integer): string;\nbegin\n  Result := Format('%.8x', [V]);\nend;\n";

// Yes and no as the logs show them.
const char* kYesNo = "function YN(B: Boolean): string;\nbegin\n  if B then Result := 'yes' else Result := 'no';\nend;\n";

// PaintTo runs the paint box's OnPaint into a bitmap's canvas; BeginScene on the box's own canvas
// outside painting returns false, so "a scene outside painting" must not be logged.
TEST(ExtCtrlsScript, APaintBoxDrawsInItsOnPaintThroughPaintTo) {
    ExtScript s;
    const QString source = QStringLiteral("var F: TForm; P: TPaintBox; B: TBitmap; R: TfsRectF; P1, P2, P3: TfsPointF;\n") +
                           QString::fromLatin1(kHelpers) +
                           QStringLiteral(
                               "procedure Paint(Sender: TObject);\n"
                               "var Q: TfsRectF;\n"
                               "begin\n"
                               "  if Sender = P then Log('paint');\n"
                               "  P.Canvas.Fill.Color := claRed;\n"
                               "  Q := Rect(0, 0, 40, 40);\n"
                               "  P.Canvas.FillRect(Q, 0, 0, 15, 1, ctRound);\n"
                               "  Q.Free;\n"
                               "  P.Canvas.Fill.Color := claBlue;\n"
                               "  P1 := Pt(0, 0); P2 := Pt(20, 0); P3 := Pt(0, 20);\n"
                               "  P.Canvas.FillPolygon([P1, P2, P3], 1);\n"
                               "  P1.Free; P2.Free; P3.Free;\n"
                               "end;\n"
                               "begin\n"
                               "  F := TForm.CreateNew(nil);\n"
                               "  P := TPaintBox.Create(F);\n"
                               "  P.Parent := F;\n"
                               "  P.SetBounds(0, 0, 40, 40);\n"
                               "  P.OnPaint := 'Paint';\n"
                               "  if P.Canvas.BeginScene then Log('a scene outside painting');\n"
                               "  B := TBitmap.Create(40, 40);\n"
                               "  R := Rect(0, 0, 40, 40);\n"
                               "  B.Canvas.BeginScene;\n"
                               "  P.PaintTo(B.Canvas, R, nil);\n"
                               "  B.Canvas.EndScene;\n"
                               "  R.Free;\n"
                               "  Log('inside ' + Hx(B.Pixels[4, 4]));\n"
                               "  Log('outside ' + Hx(B.Pixels[16, 16]));\n"
                               "  Log('corner ' + Hx(B.Pixels[39, 39]));\n"
                               "  B.Free;\n"
                               "  F.Free;\n"
                               "end.\n");
    EXPECT_EQ(s.run(source), QString());
    // "paint" is logged once, with the box as Sender. Pixel (4,4) lies in the blue triangle
    // (0,0),(20,0),(0,20) drawn over the 40 by 40 red rectangle; at (16,16) x+y is 32, past the
    // triangle's edge at 20, so it keeps the rectangle's colour; the corner (39,39) must give the
    // same value as (16,16).
    EXPECT_EQ(s.log, (QStringList{"paint", "inside FF0000FF", "outside FFFF0000", "corner FFFF0000"}));
}

// Ticks are counted only while events are processed: Wait sleeps without the event loop, so 60 ms
// of it at a 5 ms interval still leaves N at 0.
TEST(ExtCtrlsScript, ATimerFiresOnlyWhileEventsRun) {
    ExtScript s;
    const QString source = QString::fromLatin1(kYesNo) + QStringLiteral(
        "var T: TTimer; N, I: Integer;\n"
        "procedure Tick(Sender: TObject);\nbegin\n  if Sender = T then N := N + 1;\nend;\n"
        "begin\n"
        "  T := TTimer.Create(nil);\n"
        "  Log(IntToStr(T.Interval) + ' ' + YN(T.Enabled));\n"
        "  T.OnTimer := 'Tick';\n"
        "  T.Interval := 5;\n"
        "  Wait(60);\n"
        "  Log('statements only: ' + IntToStr(N));\n"
        "  I := 0;\n"
        "  while (N < 3) and (I < 2000) do\n"
        "  begin\n    Wait(2);\n    Application.ProcessMessages;\n    I := I + 1;\n  end;\n"
        "  Log('processed: ' + YN(N >= 3));\n"
        "  T.Enabled := False;\n"
        "  N := 0;\n"
        "  Wait(30);\n"
        "  Application.ProcessMessages;\n"
        "  Log('disabled: ' + IntToStr(N));\n"
        "  T.Free;\n"
        "end.\n");
    // A new timer logs interval 1000 and enabled. The loop of Wait(2) and ProcessMessages stops
    // after three ticks or 2000 rounds; after Enabled := False, N is reset and a wait plus
    // ProcessMessages adds no tick.
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"1000 yes", "statements only: 0", "processed: yes", "disabled: 0"}));
}

// ShowModal runs a modal loop in which the timer, owned by the form, fires; Tick disables the
// timer so no further tick follows, then sets ModalResult, which ends ShowModal with mrOk.
TEST(ExtCtrlsScript, ATimerEndsAModalFormWithItsResult) {
    ExtScript s;
    const QString source = QStringLiteral(
        "var F: TForm; T: TTimer;\n"
        "procedure Tick(Sender: TObject);\nbegin\n  T.Enabled := False;\n  F.ModalResult := mrOk;\nend;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  T := TTimer.Create(F);\n"
        "  T.Interval := 20;\n"
        "  T.OnTimer := 'Tick';\n"
        "  if F.ShowModal = mrOk then Log('ok');\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, QStringList{"ok"});
    // Depth 0 shows the loop entered by ShowModal was left.
    EXPECT_EQ(mb::ModalLoop::depth(), 0);
}

TEST(ExtCtrlsScript, TabsAsTheScriptAndTheUserChangeThem) {
    ExtScript s;
    // The Fire target is the script's TTabControl; its widget is a QTabWidget whose tab bar the
    // "click second" Fire changes.
    s.onFire = [](const QString& what, mb::FmxQtObject* target) {
        auto* tabs = dynamic_cast<mb::TTabControl*>(target);
        ASSERT_NE(tabs, nullptr);
        auto* view = qobject_cast<QTabWidget*>(tabs->widget());
        ASSERT_NE(view, nullptr);
        if (what == QLatin1String("click second"))
            view->tabBar()->setCurrentIndex(1); // as a click on the tab does
    };
    const QString source = QStringLiteral(
        "var F: TForm; C: TTabControl; A, B, X: TTabItem;\n"
        "procedure Changed(Sender: TObject);\nbegin\n  Log('changed to ' + C.ActiveTab.Text);\nend;\n"
        "function AddTab(Text: string): TTabItem;\n"
        "begin\n  Result := TTabItem.Create(F);\n  Result.Text := Text;\n  Result.Parent := C;\nend;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  C := TTabControl.Create(F);\n"
        "  C.Parent := F;\n"
        "  C.OnChange := 'Changed';\n"
        "  A := AddTab('Alpha');\n"
        "  B := AddTab('Beta');\n"
        "  X := AddTab('Gamma');\n"
        "  Log(IntToStr(C.TabCount) + ' ' + C.Tabs[1].Text + ' ' + C.ActiveTab.Text);\n"
        "  C.ActiveTab := X;\n"
        "  C.ActiveTab := X;\n"
        "  Fire('click second', C);\n"
        "  C.Tabs[0] := nil;\n"
        "  Log(C.Tabs[0].Text);\n"
        "  try\n    C.Tabs[3].Text := 'none';\n  except\n    Log(ExceptionClassName + ': ' + ExceptionMessage);\n  end;\n"
        "  B.Free;\n"
        "  Log(IntToStr(C.TabCount) + ' ' + C.Tabs[1].Text);\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    // Traced: three tabs with Alpha, the first added, active; ActiveTab := X logs once although
    // set twice; the click logs Beta; Tabs[0] := nil leaves Alpha at index 0; Tabs[3] raises
    // EListError with the index; freeing the active Beta moves to Gamma and logs it, leaving Alpha
    // and Gamma.
    EXPECT_EQ(s.log, (QStringList{"3 Beta Alpha", "changed to Gamma", "changed to Beta", "Alpha",
                                  "EListError: List index out of bounds (3)", "changed to Gamma", "2 Gamma"}));
}

TEST(ExtCtrlsScript, TreeItemsAsScriptsSeeThem) {
    ExtScript s;
    // Add creates an item owned by the form and places it under Parent, which may be the tree or
    // another item, so the tree is fruit with apple and pear, and veg with leek.
    const QString source = QString::fromLatin1(kYesNo) + QStringLiteral(
        "var F: TForm; T: TTreeView; Fruit, Veg, Apple, Leek: TTreeViewItem;\n"
        "function Add(Parent: TFmxObject; Text: string): TTreeViewItem;\n"
        "begin\n  Result := TTreeViewItem.Create(F);\n  Result.Text := Text;\n  Result.Parent := Parent;\nend;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  T := TTreeView.Create(F);\n"
        "  T.Parent := F;\n"
        "  Fruit := Add(T, 'fruit');\n"
        "  Apple := Add(Fruit, 'apple');\n"
        "  Add(Fruit, 'pear');\n"
        "  Veg := Add(T, 'veg');\n"
        "  Leek := Add(Veg, 'leek');\n"
        "  Log(IntToStr(T.Count) + ' ' + IntToStr(T.GlobalCount) + ' ' + IntToStr(Fruit.Count));\n"
        "  Log(T.Items[1].Text + ' ' + Fruit.Items[1].Text + ' ' + T.ItemByGlobalIndex(4).Text);\n"
        "  Log(IntToStr(Leek.Level) + ' ' + IntToStr(Leek.GlobalIndex) + ' ' + Leek.ParentItem.Text);\n"
        "  if TTreeView(Leek.TreeView) = T then Log('in T');\n"
        "  if T.ItemByText('plum') = nil then Log('no plum');\n"
        "  if T.ItemByText('pear') <> nil then Log('a pear');\n"
        "  if (T.ItemByIndex(2) = nil) and (Fruit.ItemByIndex(5) = nil) and (T.ItemByGlobalIndex(-1) = nil) then\n"
        "    Log('none out of range');\n"
        "  T.Items[0] := nil;\n"
        "  Leek.GlobalIndex := 0;\n"
        "  Fruit.Items[0] := nil;\n"
        "  Log(T.Items[0].Text + ' ' + IntToStr(Leek.GlobalIndex) + ' ' + Fruit.Items[0].Text);\n"
        "  try\n    Log(T.Items[2].Text);\n  except\n    Log(ExceptionMessage);\n  end;\n"
        "  try\n    Log(Leek.Items[0].Text);\n  except\n    Log(ExceptionMessage);\n  end;\n"
        "  Fruit.IsExpanded := True;\n"
        "  T.ExpandAll;\n"
        "  Log(IntToStr(T.CountExpanded));\n"
        "  T.CollapseAll;\n"
        "  Log(IntToStr(T.CountExpanded) + ' ' + YN(Fruit.IsExpanded));\n"
        "  T.Selected := Apple;\n"
        "  Log(T.Selected.Text);\n"
        "  T.Selected := nil;\n"
        "  if T.Selected = nil then Log('none selected');\n"
        "  T.Clear;\n"
        "  Log(IntToStr(T.GlobalCount));\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    // Global indexes run in display order: fruit 0, apple 1, pear 2, veg 3, leek 4, so
    // ItemByGlobalIndex(4) is leek and leek's Level is 2. Assigning nil to Items[0] and 0 to
    // GlobalIndex changes nothing: fruit, 4 and apple come back. Out-of-range Items raise with the
    // index, out-of-range ItemBy lookups give nil, ExpandAll counts all five, and CollapseAll and
    // Clear count zero.
    EXPECT_EQ(s.log, (QStringList{"2 5 2", "veg pear leek", "2 4 veg", "in T", "no plum", "a pear",
                                  "none out of range", "fruit 4 apple", "List index out of bounds (2)",
                                  "List index out of bounds (0)", "5", "0 no", "apple", "none selected",
                                  "0"}));
}

// The handler logs Allow as true on entry, then sets it from Allowed; a false Allow keeps leek
// under veg, a true one moves it.
TEST(ExtCtrlsScript, ADragChangeHandlerAllowsOrKeepsTheTree) {
    ExtScript s;
    // Leek and fruit are looked up by text on each Fire, so the lookup still finds leek after it
    // has moved.
    s.onFire = [](const QString& what, mb::FmxQtObject* target) {
        auto* tree = dynamic_cast<mb::TTreeView*>(target);
        ASSERT_NE(tree, nullptr);
        mb::TTreeViewItem* source = tree->ItemByText(QStringLiteral("leek"));
        mb::TTreeViewItem* dest = tree->ItemByText(QStringLiteral("fruit"));
        // Only the source is asserted; dest is passed as null for "to the top".
        ASSERT_NE(source, nullptr);
        tree->dragItem(*source, what == QLatin1String("to the top") ? nullptr : dest);
    };
    const QString source = QString::fromLatin1(kYesNo) + QStringLiteral(
        "var F: TForm; T: TTreeView; Fruit, Veg, Leek: TTreeViewItem; Allowed, FreeIt: Boolean;\n"
        "function Add(Parent: TFmxObject; Text: string): TTreeViewItem;\n"
        "begin\n  Result := TTreeViewItem.Create(F);\n  Result.Text := Text;\n  Result.Parent := Parent;\nend;\n"
        "procedure Dragged(Source, Dest: TTreeViewItem; var Allow: Boolean);\n"
        "begin\n"
        "  if Dest = nil then Log(Source.Text + ' to the top ' + YN(Allow))\n"
        "  else Log(Source.Text + ' onto ' + Dest.Text + ' ' + YN(Allow));\n"
        "  if FreeIt then Source.Free;\n"
        "  Allow := Allowed;\n"
        "end;\n"
        "procedure Where;\n"
        "begin\n"
        "  if Leek.ParentItem = nil then Log('leek at the top') else Log('leek under ' + Leek.ParentItem.Text);\n"
        "end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  T := TTreeView.Create(F);\n"
        "  T.Parent := F;\n"
        "  T.AllowDrag := True;\n"
        "  Fruit := Add(T, 'fruit');\n"
        "  Veg := Add(T, 'veg');\n"
        "  Leek := Add(Veg, 'leek');\n"
        "  T.OnDragChange := 'Dragged';\n"
        "  Allowed := False;\n"
        "  Fire('onto fruit', T);\n"
        "  Where;\n"
        "  Allowed := True;\n"
        "  Fire('onto fruit', T);\n"
        "  Where;\n"
        "  Fire('to the top', T);\n"
        "  Where;\n"
        "  Log(IntToStr(Leek.GlobalIndex));\n"
        "  FreeIt := True;\n"
        "  Fire('onto fruit', T);\n"
        "  Log(IntToStr(T.GlobalCount) + ' ' + Fruit.Text + ' ' + IntToStr(Fruit.Count));\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    // Traced: the refused drag leaves leek under veg, the allowed one puts it under fruit, and a
    // null destination moves it to the top level after fruit and veg, global index 2. When the
    // handler frees leek, only fruit and veg remain and fruit has no children.
    EXPECT_EQ(s.log, (QStringList{"leek onto fruit yes", "leek under veg", "leek onto fruit yes",
                                  "leek under fruit", "leek to the top yes", "leek at the top", "2",
                                  "leek onto fruit yes", "2 fruit 0"}));
}

TEST(ExtCtrlsScript, TheUserChangesSelectionExpansionAndChecks) {
    ExtScript s;
    s.onFire = [](const QString& what, mb::FmxQtObject* target) {
        auto* tree = dynamic_cast<mb::TTreeView*>(target);
        ASSERT_NE(tree, nullptr);
        auto* view = qobject_cast<QTreeWidget*>(tree->widget());
        // The resize gives the view room to lay out pear, so its visual rect is a place a click
        // can hit.
        view->resize(200, 200);
        // node() is the QTreeWidgetItem behind a script item; the user actions below work on
        // these.
        QTreeWidgetItem* pear = &tree->ItemByText(QStringLiteral("pear"))->node();
        QTreeWidgetItem* fruit = &tree->ItemByText(QStringLiteral("fruit"))->node();
        if (what == QLatin1String("expand")) {
            view->expandItem(fruit); // as the arrow does
        } else if (what == QLatin1String("select")) {
            // visualItemRect of an item under a collapsed parent is empty, so this click relies on
            // the 'expand' Fire having run first.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(pear).center());
        } else if (what == QLatin1String("check")) {
            pear->setCheckState(0, Qt::Checked); // as a click on its box does
        }
    };
    const QString source = QString::fromLatin1(kYesNo) + QStringLiteral(
        "var F: TForm; T: TTreeView; Fruit, Pear: TTreeViewItem;\n"
        "function Add(Parent: TFmxObject; Text: string): TTreeViewItem;\n"
        "begin\n  Result := TTreeViewItem.Create(F);\n  Result.Text := Text;\n  Result.Parent := Parent;\nend;\n"
        "procedure Changed(Sender: TObject);\nbegin\n"
        "  if T.Selected <> nil then Log('selected ' + T.Selected.Text) else Log('selected none');\nend;\n"
        "procedure Checked(Sender: TObject);\nbegin\n  Log('checked ' + YN(Pear.IsChecked));\nend;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  T := TTreeView.Create(F);\n"
        "  T.Parent := F;\n"
        "  T.ShowCheckboxes := True;\n"
        "  Fruit := Add(T, 'fruit');\n"
        "  Add(Fruit, 'apple');\n"
        "  Pear := Add(Fruit, 'pear');\n"
        "  T.OnChange := 'Changed';\n"
        "  T.OnChangeCheck := 'Checked';\n"
        "  Fire('expand', T);\n"
        "  Log('expanded ' + YN(Fruit.IsExpanded));\n"
        "  Fire('select', T);\n"
        "  Fire('check', T);\n"
        "  Pear.IsChecked := False;\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    // Expansion done in the view shows in Fruit.IsExpanded; the click selects pear and runs
    // OnChange; checking in the view and the script's own IsChecked := False both run
    // OnChangeCheck.
    EXPECT_EQ(s.log, (QStringList{"expanded yes", "selected pear", "checked yes", "checked no"}));
}

// The log is checked against itself rather than fixed date text: all three controls show the same
// date, and that date is shown again after the refused assignment.
TEST(ExtCtrlsScript, CalendarsHoldDays) {
    ExtScript s;
    const QString source = QStringLiteral(
        "var F: TForm; C: TCalendar; B: TCalendarBox; E: TCalendarEdit; D: TDateTime;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  C := TCalendar.Create(F);\n  C.Parent := F;\n"
        "  B := TCalendarBox.Create(F);\n  B.Parent := F;\n"
        "  E := TCalendarEdit.Create(F);\n  E.Parent := F;\n"
        "  if C.Date = Date then Log('today');\n"
        "  D := EncodeDate(2024, 2, 29) + 0.75;\n"
        "  C.Date := D;\n  B.Date := D;\n  E.Date := D;\n"
        "  Log(DateToStr(C.Date) + ' ' + DateToStr(B.Date) + ' ' + DateToStr(E.Date));\n"
        "  if C.Date = EncodeDate(2024, 2, 29) then Log('time of day dropped');\n"
        "  try\n    C.Date := -700000;\n  except\n    Log(ExceptionClassName);\n  end;\n"
        "  Log(DateToStr(C.Date));\n"
        "  E.Text := 'not a date';\n"
        "  try\n    D := E.Date;\n  except\n    Log(ExceptionMessage);\n  end;\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    // The joined log in the message shows what was logged when the count is off.
    ASSERT_EQ(s.log.size(), 6) << s.log.join(u'|').toStdString();
    EXPECT_EQ(s.log[0], QStringLiteral("today"));
    EXPECT_EQ(s.log[1].split(u' ').size(), 3);
    EXPECT_EQ(s.log[1].split(u' ').value(0), s.log[1].split(u' ').value(1));
    EXPECT_EQ(s.log[1].split(u' ').value(0), s.log[1].split(u' ').value(2));
    // Setting 29 February plus 0.75 keeps the day but drops the fraction, so C.Date equals
    // EncodeDate of the same day.
    EXPECT_EQ(s.log[2], QStringLiteral("time of day dropped"));
    // Assigning -700000 raises EConvertError, and log[4] matching log[1] shows the date kept its
    // earlier value.
    EXPECT_EQ(s.log[3], QStringLiteral("EConvertError"));
    EXPECT_EQ(s.log[4], s.log[1].split(u' ').value(0));
    // Reading Date from an edit whose text is not a date raises, with the text quoted in the
    // message.
    EXPECT_EQ(s.log[5], QStringLiteral("'not a date' is not a valid date and time"));
}

// The events are sent straight to the control's widget: the drag enter must be accepted before the
// drop is, and the handler gets the files as local paths in URL order.
TEST(ExtCtrlsScript, ADropTargetHandsTheDroppedFilesOn) {
    ExtScript s;
    s.onFire = [](const QString&, mb::FmxQtObject* target) {
        QWidget* w = target->widget();
        QMimeData mime;
        // The files do not have to exist; the second name checks that a space survives the
        // conversion to a path.
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b c.txt"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        EXPECT_TRUE(drop.isAccepted());
    };
    const QString source = QStringLiteral(
        "var F: TForm; D: TDropTarget;\n"
        "procedure Dropped(Sender: TObject; Data: TfsDragObject; Point: TfsPointF);\n"
        "begin\n  Log(IntToStr(Data.Files.Count) + ': ' + Data.Files[0] + ', ' + Data.Files[1]);\nend;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  D := TDropTarget.Create(F);\n"
        "  D.Parent := F;\n"
        "  D.Text := 'Drop files here';\n"
        "  D.OnDragDrop := 'Dropped';\n"
        "  Log(D.Text);\n"
        "  Fire('drop', D);\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"Drop files here", "2: /tmp/a.txt, /tmp/b c.txt"}));
}

// Both controls copy the bitmap on assignment: the later blue write and B.Free leave them with the
// 3 by 2 size and the pixel value set before, the same in both.
TEST(ExtCtrlsScript, AnImageCopiesTheBitmapItIsGiven) {
    ExtScript s;
    const QString source = QStringLiteral(
        "var F: TForm; I: TImage; V: TImageViewer; B: TBitmap;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil);\n"
        "  I := TImage.Create(F);\n  I.Parent := F;\n"
        "  V := TImageViewer.Create(F);\n  V.Parent := F;\n"
        "  B := TBitmap.Create(3, 2);\n"
        "  B.Pixels[1, 1] := claRed;\n"
        "  I.Bitmap := B;\n"
        "  V.Bitmap := B;\n"
        "  B.Pixels[1, 1] := claBlue;\n"
        "  B.Free;\n"
        "  Log(IntToStr(I.Bitmap.Width) + 'x' + IntToStr(I.Bitmap.Height) + ' ' + IntToStr(I.Bitmap.Pixels[1, 1]));\n"
        "  Log(IntToStr(V.Bitmap.Width) + ' ' + IntToStr(V.Bitmap.Pixels[1, 1]));\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"3x2 -65536", "3 -65536"}));
}

} // namespace
