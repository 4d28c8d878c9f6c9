// The extended controls from a script in console mode: a paint box's
// drawing is saved as a picture, tabs and trees answer as they hold, and a
// form is answered Cancel at once: no modal loop runs in which a timer could
// go on firing. The one line that tells of the cancel processes events as
// every line does, so a timer that is due by then fires there, once.
#include "library_e2e/ScriptRun.h"

#include <QImage>

using namespace libe2e;

namespace {

TEST_F(LibraryScript, ExtendedControlsOnTheConsole) {
    const QByteArray decls = "var F: TForm; Tabs: TTabControl; Page: TTabItem; Tree: TTreeView; "
                             "Fruit: TTreeViewItem; Box: TPaintBox; T: TTimer; Bmp: TBitmap; R: TfsRectF; "
                             "Ticks: Integer; Due: Double;\n"
                             "procedure Tick(Sender: TObject);\nbegin Ticks := Ticks + 1 end;\n"
                             "procedure Paint(Sender: TObject);\n"
                             "begin\n  Box.Canvas.Fill.Color := claLime;\n"
                             "  Box.Canvas.FillEllipse(R, 1);\nend;\n"
                             "function Item(Parent: TFmxObject; Text: string): TTreeViewItem;\n"
                             "begin\n  Result := TTreeViewItem.Create(F);\n  Result.Text := Text;\n"
                             "  Result.Parent := Parent;\nend;\n";
    const QByteArray body = "  F := TForm.CreateNew(nil);\n"
                            "  F.Caption := 'Groceries';\n"
                            "  Tabs := TTabControl.Create(F); Tabs.Parent := F;\n"
                            "  Page := TTabItem.Create(F); Page.Text := 'List'; Page.Parent := Tabs;\n"
                            "  Tree := TTreeView.Create(F); Tree.Parent := Page;\n"
                            "  Fruit := Item(Tree, 'fruit'); Item(Fruit, 'apple'); Item(Tree, 'veg');\n"
                            "  Log(IntToStr(Tabs.TabCount) + ' ' + Tabs.ActiveTab.Text + ' ' +\n"
                            "      IntToStr(Tree.Count) + ' ' + IntToStr(Tree.GlobalCount));\n"
                            "  Log(B(Tree.ItemByText('plum') = nil) + ' ' + Tree.ItemByGlobalIndex(1).Text);\n"
                            "  T := TTimer.Create(F); T.Interval := 1; T.OnTimer := 'Tick';\n"
                            // Nothing processes events here: the timer is due, not fired.
                            "  Due := Now + 20 / 86400000;\n  while Now < Due do begin end;\n"
                            "  Log(IntToStr(Ticks) + ' ' + IntToStr(F.ShowModal) + ' ' + IntToStr(Ticks));\n"
                            "  Box := TPaintBox.Create(F); Box.Parent := F; Box.SetBounds(0, 0, 20, 20);\n"
                            "  Box.OnPaint := 'Paint';\n"
                            "  R := TfsRectF.Create; R.Right := 20; R.Bottom := 20;\n"
                            "  Bmp := TBitmap.Create(20, 20);\n"
                            "  Bmp.Canvas.BeginScene;\n"
                            "  Box.PaintTo(Bmp.Canvas, R, nil);\n"
                            "  Bmp.Canvas.EndScene;\n"
                            "  Bmp.SaveToFile('box.png');\n"
                            "  R.Free; Bmp.Free; F.Free;\n";
    const QStringList got = lines(withHelpers(decls, body));
    EXPECT_EQ(got, (QStringList{"1 List 2 3", "T apple", "Console mode: \"Groceries\" cancelled", "0 2 1"}));
    QImage drawn(work(QStringLiteral("box.png")));
    ASSERT_FALSE(drawn.isNull());
    // The circle's middle is green, its corners are not drawn on.
    EXPECT_EQ(drawn.pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
}

} // namespace
