// Forms and drawing from a script in console mode: a form is answered
// Cancel at once (a warning line names it), and what the script draws is
// saved as a picture.
#include "library_e2e/ScriptRun.h"

#include <QImage>

using namespace libe2e;

namespace {

TEST_F(LibraryScript, AFormIsCancelledOnTheConsoleAndADrawingIsSaved) {
    const QByteArray decls = "var F: TForm; P: TPanel; Ok: TButton; Bmp: TBitmap; R: TfsRectF; "
                             "P1, P2, P3: TfsPointF; Tri: TPolygon;\n"
                             "function Pt(X, Y: Single): TfsPointF;\n"
                             "begin Result := TfsPointF.Create; Result.pX := X; Result.pY := Y end;\n";
    const QByteArray body =
        "  F := TForm.CreateNew(nil);\n"
        "  F.Caption := 'Confirm order';\n"
        "  P := TPanel.Create(F); P.Parent := F; P.Align := alClient;\n"
        "  Ok := TButton.Create(F); Ok.Parent := P; Ok.Text := 'OK'; Ok.ModalResult := mrOk;\n"
        "  Log(IntToStr(F.ShowModal));\n"
        "  Log(B(F.ShowModal = mrCancel) + ' ' + IntToStr(F.ModalResult));\n"
        "  F.Free;\n"
        "  Bmp := TBitmap.Create(40, 30);\n"
        "  R := TfsRectF.Create; R.Right := 40; R.Bottom := 30;\n"
        "  P1 := Pt(0, 0); P2 := Pt(40, 0); P3 := Pt(0, 30);\n"
        "  Tri := [P1, P2, P3];\n"
        "  Bmp.Canvas.BeginScene;\n"
        "  Bmp.Canvas.Fill.Color := claBlue;\n"
        "  Bmp.Canvas.FillRect(R, 0, 0, 15, 1, 0);\n"
        "  Bmp.Canvas.Fill.Color := claRed;\n"
        "  Bmp.Canvas.FillPolygon(Tri, 1);\n"
        "  Bmp.Canvas.EndScene;\n"
        "  Bmp.SaveToFile('drawn.png');\n"
        "  Log(B(FileExists('drawn.png')));\n"
        "  R.Free; P1.Free; P2.Free; P3.Free; Bmp.Free;\n";
    const QStringList got = lines(withHelpers(decls, body));
    EXPECT_EQ(got, (QStringList{"Console mode: \"Confirm order\" cancelled", "2",
                                "Console mode: \"Confirm order\" cancelled", "T 2", "T"}));
    QImage drawn(work(QStringLiteral("drawn.png")));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.size(), QSize(40, 30));
    // The triangle's inside is red, the rest of the rectangle blue.
    EXPECT_EQ(drawn.pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(drawn.pixel(36, 26), 0xFF0000FFu);
}

} // namespace
