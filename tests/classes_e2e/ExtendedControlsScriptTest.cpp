// The extended controls from a script in console mode: a paint box's
// drawing is saved as a picture, tabs and trees answer as they hold, and a
// timer has no events to fire in while the form is answered Cancel.
#include "library_e2e/ScriptRun.h"

#include <QImage>

using namespace libe2e;

namespace {

TEST_F(LibraryScript, ExtendedControlsOnTheConsole) {
    const QByteArray decls = "var F: TForm; Tabs: TTabControl; Page: TTabItem; Tree: TTreeView; "
                             "Fruit: TTreeViewItem; Box: TPaintBox; T: TTimer; Bmp: TBitmap; R: TfsRectF; "
                             "Ticks: Integer;\n"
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
                            "  Log(IntToStr(F.ShowModal) + ' ' + IntToStr(Ticks));\n"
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
    EXPECT_EQ(got, (QStringList{"1 List 2 3", "T apple", "Console mode: \"Groceries\" cancelled", "2 0"}));
    QImage drawn(work(QStringLiteral("box.png")));
    ASSERT_FALSE(drawn.isNull());
    // The circle's middle is green, its corners are not drawn on.
    EXPECT_EQ(drawn.pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
}

} // namespace
