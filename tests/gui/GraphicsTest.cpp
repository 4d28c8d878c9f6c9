// The graphics module: its registrations, and scripts drawing on bitmap
// canvases, checked pixel by pixel.
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/graphics/GraphicsModule.h"
#include "engine/gui/graphics/TPathData.h"
#include "engine/modules/ClassMember.h"
#include "engine/modules/ScriptModules.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// Every lookup goes through here, so any test may run first: the engine is started before the
// global unit is returned.
mb::TfsScript* global() {
    initGuiEngine();
    return mb::ScriptGlobalUnit();
}

// A missing name records a failure but does not stop the test. It returns -999, which no listed
// constant has, so the caller's equality check fails as well.
int constant(const char* name) {
    mb::TfsCustomVariable* v = global()->Find(QString::fromLatin1(name));
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? v->GetValue().toInt32() : -999;
}

// The table holds 139 entries, from claAliceblue first to claNull last. claNull is the only entry
// whose checked ARGB is 0.
TEST(Graphics, NamedColours) {
    const auto& colours = mb::graphics_rtti::namedColours();
    ASSERT_EQ(colours.size(), 139u);
    EXPECT_EQ(colours.back().name, QStringLiteral("claNull"));
    EXPECT_EQ(colours.back().argb, 0u);
    EXPECT_EQ(colours.front().name, QStringLiteral("claAliceblue"));

    // Values are as read back through toInt32, so every opaque colour is negative: claWhite's
    // 0xFFFFFFFF reads as -1, and claBlack's 0xFF000000 reads as -16777216.
    struct {
        const char* name;
        qint32 value;
    } values[] = {
        {"claBlack", -16777216},
        {"claWhite", -1},
        {"claNull", 0},
        {"claAqua", -16711681},
        {"claFuchsia", -65281},
        {"claRed", -65536},
        {"claGray", -8355712},
        {"claDarkgray", -5658199},
        {"claDarkslategray", -13676721},
        {"claLightgray", -2894893},
        {"claYellowgreen", -6632142},
    };
    for (const auto& v : values)
        EXPECT_EQ(constant(v.name), v.value) << v.name;
    // Only the names in the table are registered. These other spellings must find nothing in the
    // global script.
    for (const char* absent : {"claCyan", "claMagenta", "claGrey", "claDarkgrey", "claLightgrey",
                               "claDimgrey", "claSlategrey", "claDarkslategrey", "claLightslategrey"})
        EXPECT_EQ(global()->Find(QString::fromLatin1(absent)), nullptr) << absent;
    // Every colour is an Integer constant of the global script.
    for (const auto& c : colours) {
        // The table and the script must agree entry by entry. The unsigned argb is compared after
        // a cast to a signed 32-bit value.
        mb::TfsCustomVariable* v = global()->Find(c.name);
        ASSERT_NE(v, nullptr) << c.name.toStdString();
        EXPECT_EQ(v->GetValue().toInt32(), static_cast<qint32>(c.argb)) << c.name.toStdString();
    }
}

TEST(Graphics, RegistersItsTypesAndSeventeenClasses) {
    // Each enumeration counts from 0 on its own, so taLeftJustify and taAlignTop are both 0.
    struct {
        const char* name;
        int value;
    } values[] = {
        {"taLeftJustify", 0}, {"taRightJustify", 1},   {"taCenter", 2},      {"taAlignTop", 0},
        {"taAlignBottom", 1}, {"taVerticalCenter", 2}, {"crTopLeft", 0},     {"crBottomRight", 3},
        {"sdTop", 0},         {"sdRight", 3},          {"ftRightToLeft", 0}, {"fsItalic", 2},
        {"fsStrikeout", 8},   {"gsRadial", 1},         {"wmTileStretch", 2}, {"ctInnerLine", 3},
        {"scRound", 1},       {"sjBevel", 2},          {"sdCustom", 5},      {"bkGrab", 5},
        {"ppClose", 3},       {"alFitRight", 19},
    };
    for (const auto& v : values)
        EXPECT_EQ(constant(v.name), v.value) << v.name;
    // Type names are registered as typed variables: an alignment type is an Integer, and a polygon
    // is an array.
    EXPECT_EQ(global()->Find(QStringLiteral("TTextAlign"))->Typ(), mb::fvtInt);
    EXPECT_EQ(global()->Find(QStringLiteral("TPolygon"))->Typ(), mb::fvtArray);

    // TfsMatrix is listed among the entries but left out of the count. The set counts a name
    // listed twice only once, so 17 means 17 distinct names.
    QSet<QString> added;
    for (const mb::ClassEntry& e : mb::graphics_rtti::classEntries())
        if (e.cls().name() != QLatin1String("TfsMatrix"))
            added.insert(e.cls().name());
    EXPECT_EQ(added.size(), 17);
    // A registered class must be reachable from the global script by name.
    for (const QString& name : added) {
        mb::TfsClassVariable* cls = global()->FindClass(name);
        ASSERT_NE(cls, nullptr) << name.toStdString();
    }
    EXPECT_EQ(global()->FindClass(QStringLiteral("TBrush"))->Ancestor(), QStringLiteral("TPersistent"));
    EXPECT_EQ(global()->FindClass(QStringLiteral("TLineMetricInfo"))->Ancestor(), QStringLiteral("TObject"));
}

// A script that draws on B (a 40 x 40 bitmap, transparent) and then logs the
// pixels asked for as "x,y=ARGB" in hex.
QStringList drawAndRead(const QString& decls, const QString& body, const QList<QPoint>& points) {
    // The reads are appended after the body, so each pixel is read after all drawing. For point
    // (2,2) the line is Log('2,2=' + Hx(B.Pixels[2, 2])).
    GuiScript s;
    QString reads;
    for (const QPoint& p : points)
        reads += QStringLiteral("  Log('%1,%2=' + Hx(B.Pixels[%1, %2]));\n").arg(p.x()).arg(p.y());
    // The caller's decls follow the var line, so they must be further variable declarations. Hx
    // prints the 32-bit value as eight hex digits, so claRed (-65536) shows as FFFF0000.
    const QString source =
        QStringLiteral("var B: TBitmap; R: TfsRectF; P1, P2, P3: TfsPointF;\n") + decls +
        QStringLiteral("function Rect(L, T, Rt, Bt: Single): TfsRectF;\n"
                       "begin\n  Result := TfsRectF.Create;\n  Result.Left := L;\n"
                       "  Result.Top := T;\n  Result.Right := Rt;\n  Result.Bottom := Bt;\n"
                       "end;\n"
                       "function Pt(X, Y: Single): TfsPointF;\n"
                       "begin\n  Result := TfsPointF.Create;\n  Result.pX := X;\n"
                       "  Result.pY := Y;\nend;\n"
                       "function Hx(V: Integer): string;\nbegin\n  Result := Format('%.8x', [V]);\nend;\n"
                       "begin\n  B := TBitmap.Create(40, 40);\n") +
        body + reads + QStringLiteral("  B.Free;\nend.\n");
    // A run error becomes the last log line. A failing script then shows up in the compared list
    // instead of being lost.
    const QString error = s.run(source);
    if (!error.isEmpty())
        s.log << QStringLiteral("error: ") + error;
    return s.log;
}

// Blue and red fill the triangle and background, lime the rectangle rounded at all corners, and
// yellow the one with square corners.
TEST(Graphics, ShapesLandWhereTheyShould) {
    // A red background, a blue triangle, a green rectangle rounded at all
    // four corners (15) and a yellow one rounded at none (crTopLeft = 0).
    const QString body = QStringLiteral("  if not B.Canvas.BeginScene then Log('no scene');\n"
                                        "  B.Canvas.Clear(claRed);\n"
                                        "  B.Canvas.Fill.Color := claBlue;\n"
                                        "  P1 := Pt(0, 0); P2 := Pt(20, 0); P3 := Pt(0, 20);\n"
                                        "  B.Canvas.FillPolygon([P1, P2, P3], 1);\n"
                                        "  P1.Free; P2.Free; P3.Free;\n"
                                        "  B.Canvas.Fill.Color := claLime;\n"
                                        "  R := Rect(20, 20, 40, 40);\n"
                                        "  B.Canvas.FillRect(R, 8, 8, 15, 1, ctRound);\n"
                                        "  R.Free;\n"
                                        "  B.Canvas.Fill.Color := claYellow;\n"
                                        "  R := Rect(20, 0, 40, 20);\n"
                                        "  B.Canvas.FillRect(R, 8, 8, crTopLeft, 1, ctRound);\n"
                                        "  R.Free;\n"
                                        "  B.Canvas.EndScene;\n");
    // (2,2) lies inside the triangle, but (15,15) is past its hypotenuse (15+15 > 20) and stays
    // red. (30,30) is inside the lime rectangle, while its corner pixels (20,20) and (39,39) fall
    // in the 8-pixel rounding and stay red. The yellow rectangle is not rounded, so its corners
    // (20,0) and (39,19) are yellow.
    const QStringList got =
        drawAndRead({}, body, {{2, 2}, {15, 15}, {30, 30}, {20, 20}, {39, 39}, {20, 0}, {39, 19}});
    EXPECT_EQ(got, (QStringList{"2,2=FF0000FF", "15,15=FFFF0000", "30,30=FF00FF00", "20,20=FFFF0000",
                                "39,39=FFFF0000", "20,0=FFFFFF00", "39,19=FFFFFF00"}));
}

TEST(Graphics, TextFollowsItsAlignment) {
    // "WWW" in a 40-pixel-wide rectangle: right-justified text leaves the
    // left third bare, left-justified the right third.
    const QString body = QStringLiteral(
        "  B.Canvas.BeginScene;\n"
        "  B.Canvas.Font.Size := 10;\n"
        "  B.Canvas.Fill.Color := claBlack;\n"
        "  R := Rect(0, 0, 40, 20);\n"
        "  B.Canvas.FillText(R, 'WW', False, 1, 0, taRightJustify, taAlignTop);\n"
        "  R.Free;\n"
        "  R := Rect(0, 20, 40, 40);\n"
        "  B.Canvas.FillText(R, 'WW', False, 1, 0, taLeftJustify, taAlignBottom);\n"
        "  B.Canvas.MeasureText(R, 'WW', False, 0, taCenter, taVerticalCenter);\n"
        "  Log(IntToStr(Round(R.Left + R.Right)) + ' ' + IntToStr(Round(R.Top + R.Bottom)));\n"
        "  R.Free;\n"
        "  B.Canvas.EndScene;\n"
        "  for Y := 0 to 19 do for X := 0 to 39 do\n"
        "    if B.Pixels[X, Y] <> 0 then begin\n"
        "      if X < TopMin then TopMin := X;\n"
        "      if X > TopMax then TopMax := X;\n"
        "    end;\n"
        "  for Y := 20 to 39 do for X := 0 to 39 do\n"
        "    if B.Pixels[X, Y] <> 0 then begin\n"
        "      if X < LowMin then LowMin := X;\n"
        "      if X > LowMax then LowMax := X;\n"
        "      if Y < LowTop then LowTop := Y;\n"
        "    end;\n"
        "  Log(IntToStr(TopMin) + ' ' + IntToStr(TopMax) + ' ' + IntToStr(LowMin) + ' ' + IntToStr(LowMax) + "
        "' ' + IntToStr(LowTop));\n");
    // The bounds start at 99 and -1, so the first painted pixel replaces each of them.
    const QStringList got = drawAndRead(
        QStringLiteral("X, Y: Integer; TopMin: Integer = 99; TopMax: Integer = -1; LowMin: Integer = 99;\n"
                       "LowMax: Integer = -1; LowTop: Integer = 99;\n"),
        body, {});
    // The run logs two lines: the measured rectangle, then the painted bounds.
    ASSERT_EQ(got.size(), 2) << got.join(u'|').toStdString();
    // Centred both ways: the measured rectangle's middle is the given one's.
    EXPECT_EQ(got[0], QStringLiteral("40 60"));
    // The five fields are TopMin, TopMax, LowMin, LowMax and LowTop.
    const QStringList n = got[1].split(u' ');
    ASSERT_EQ(n.size(), 5);
    EXPECT_GT(n[0].toInt(), 10) << "right-justified text starts right";
    EXPECT_GE(n[1].toInt(), 37);
    EXPECT_LE(n[2].toInt(), 2) << "left-justified text starts left";
    EXPECT_LT(n[3].toInt(), 30);
    // The lower band covers rows 20 to 39, so a first painted row above 26 puts the text in its
    // bottom part.
    EXPECT_GT(n[4].toInt(), 26) << "bottom-aligned text sits low";
}

// 4278190080 is 0xFF000000 written unsigned, and -16777216 is the same bits signed. $1FF00FF00 is
// wider than 32 bits and keeps only FF00FF00. A pixel reads back signed, and the body's Log comes
// before the pixel reads.
TEST(Graphics, PixelsTakeSignedAndUnsignedColours) {
    const QStringList got = drawAndRead({},
                                        QStringLiteral("  B.Pixels[0, 0] := 4278190080;\n"
                                                       "  B.Pixels[1, 0] := -16777216;\n"
                                                       "  B.Pixels[2, 0] := $1FF00FF00;\n"
                                                       "  Log(IntToStr(B.Pixels[0, 0]));\n"),
                                        {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(got, (QStringList{"-16777216", "0,0=FF000000", "1,0=FF000000", "2,0=FF00FF00"}));
}

TEST(Graphics, BadArgumentsRaise) {
    // A null error means the message depends on the system. Only the class name EFOpenError is
    // checked then.
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {"  B.Pixels[40, 0] := 1;\n", "ERangeError: Range check error"},
        {"  Log(IntToStr(B.Pixels[0, -1]));\n", "ERangeError: Range check error"},
        {"  B.SetSize(-1, 5);\n", "EInvalidGraphic: Invalid bitmap size: -1 x 5"},
        {"  B.Width := 20000; B.Height := 20000;\n", "EInvalidGraphic: Invalid bitmap size: 20000 x 20000"},
        {"  B.Canvas.BeginScene;\n  B.Canvas.FillPolygon([B], 1);\n", "EInvalidCast: Invalid class typecast"},
        {"  B.Canvas.BeginScene;\n  B.Canvas.FillPolygon([nil], 1);\n",
         "EInvalidPointer: Invalid object reference (nil)"},
        {"  B.Canvas.BeginScene;\n  B.Canvas.FillEllipse(nil, 1);\n",
         "EInvalidPointer: Invalid object reference (nil)"},
        {"  R := Rect(0, 0, 1, 1);\n  R.Free;\n  B.Canvas.BeginScene;\n  B.Canvas.FillEllipse(R, 1);\n",
         "EInvalidPointer: Invalid object reference"},
        {"  B.Canvas.Fill := nil;\n", "EInvalidPointer: Invalid object reference (nil)"},
        {"  B.LoadFromFile('/nonexistent/x.png');\n", nullptr},
    };
    // Each case gets a fresh script, and try/finally frees B even when the body raises. This Rect
    // sets only Right, which is enough for the cases that just need an object, one of them freed
    // first.
    for (const Case& c : cases) {
        GuiScript s;
        // The cases expect the following. Index 40 is one past the last pixel. Width 20000 alone
        // is accepted at height 40, and only the height then raises with both sizes. A bitmap
        // where a point belongs is a bad cast. nil is reported with "(nil)", but a freed object is
        // reported without it.
        const QString error =
            s.run(QStringLiteral("var B: TBitmap; R: TfsRectF;\n"
                                 "function Rect(L, T, Rt, Bt: Single): TfsRectF;\n"
                                 "begin\n  Result := TfsRectF.Create;\n  Result.Right := Rt;\nend;\n"
                                 "begin\n  B := TBitmap.Create(40, 40);\n  try\n") +
                  QString::fromLatin1(c.body) + QStringLiteral("  finally\n    B.Free;\n  end;\nend.\n"));
        if (c.error != nullptr)
            EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.body;
        else
            EXPECT_TRUE(error.startsWith(QStringLiteral("EFOpenError"))) << error.toStdString();
    }
}

// Clearing outside a scene does nothing, while the nested scenes leave the bitmap white. The clip
// then keeps x 0 to 20 minus the square (0,0)-(10,10). The half-opaque blue reaches only (15,5),
// while (5,5) and (25,5) stay white.
TEST(Graphics, ScenesClipsStatesAndBrushes) {
    const QString body = QStringLiteral(
        // Outside a scene nothing is drawn; scenes nest.
        "  B.Canvas.Clear(claRed);\n"
        "  if B.Canvas.BeginScene and B.Canvas.BeginScene then begin\n"
        "    B.Canvas.EndScene;\n"
        "    B.Canvas.Clear(claWhite);\n"
        "    B.Canvas.EndScene;\n"
        "  end;\n"
        "  B.Canvas.Clear(claRed);\n"
        "  B.Canvas.BeginScene;\n"
        // Only inside the clip, and not in the excluded part of it.
        "  R := Rect(0, 0, 20, 40); B.Canvas.IntersectClipRect(R); R.Free;\n"
        "  R := Rect(0, 0, 10, 10); B.Canvas.ExcludeClipRect(R); R.Free;\n"
        "  S := B.Canvas.SaveState;\n"
        "  B.Canvas.Fill.Color := claBlue;\n"
        "  R := Rect(0, 0, 40, 40); B.Canvas.FillRect(R, 0, 0, 0, 0.5, ctRound);\n"
        // The saved fill (black) and clip come back; a copied brush is a copy.
        "  B.Canvas.RestoreState(S);\n"
        "  B.Canvas.ResetClipRect;\n"
        "  Br := TBrush.Create(bkSolid, claLime);\n"
        "  B.Canvas.Fill := Br;\n"
        "  Br.Color := claRed;\n"
        "  Log(IntToStr(B.Canvas.Fill.Color) + ' ' + IntToStr(Br.DefaultColor) + ' ' + "
        "IntToStr(Br.DefaultKind));\n"
        "  Br.Free;\n"
        "  B.Canvas.Fill.Kind := bkGradient;\n"
        "  B.Canvas.Fill.Gradient.Style := gsLinear;\n"
        "  R.Free; R := Rect(30, 0, 40, 40); B.Canvas.FillRect(R, 0, 0, 0, 1, ctRound); R.Free;\n"
        "  M := TfsMatrix.Create; M.m11 := 2; M.m22 := 3; M.m31 := 5;\n"
        "  B.Canvas.SetMatrix(M); M.Free;\n"
        "  M := B.Canvas.Matrix;\n"
        "  Log(FloatToStr(M.m11) + ' ' + FloatToStr(M.m22) + ' ' + FloatToStr(M.m31));\n"
        "  M.Free;\n"
        "  B.Canvas.EndScene;\n");
    // The two Logs come first and the five pixels follow, giving seven lines.
    const QStringList got = drawAndRead(QStringLiteral("S: TCanvasSaveState; Br: TBrush; M: TfsMatrix;\n"),
                                        body, {{5, 5}, {15, 5}, {25, 5}, {30, 1}, {30, 38}});
    ASSERT_EQ(got.size(), 7) << got.join(u'|').toStdString();
    // The canvas keeps lime (-16711936) after Br turns red, so Fill := Br stored a copy. Br's
    // defaults are still those it was created with.
    EXPECT_EQ(got[0], QStringLiteral("-16711936 -16711936 1"));
    // The matrix read back is a new object with the values that were set.
    EXPECT_EQ(got[1], QStringLiteral("2 3 5"));
    // White from the scene; red cleared outside one never arrived.
    EXPECT_EQ(got[2], QStringLiteral("5,5=FFFFFFFF")); // excluded from the clip
    // Half-opaque blue over white.
    const quint32 blended = got[3].section(u'=', 1).toUInt(nullptr, 16);
    EXPECT_EQ(qAlpha(blended), 255);
    EXPECT_EQ(qBlue(blended), 255);
    EXPECT_NEAR(qRed(blended), 127, 2);
    EXPECT_EQ(got[4], QStringLiteral("25,5=FFFFFFFF")); // outside the clip
    // The gradient runs from black at the top to white at the bottom.
    EXPECT_LT(got[5].section(u'=', 1).mid(2, 2).toInt(nullptr, 16), 20);
    EXPECT_GT(got[6].section(u'=', 1).mid(2, 2).toInt(nullptr, 16), 235);
}

// B is 3 x 2 with red at (0,0) and blue at (2,1). Loading the .bmp with 90 gives 2 x 3, so width
// and height swap. From the stream, (0,0) is red and the untouched (1,0) is transparent.
// FlipHorizontal moves x 0 to x 2, and InvertAlpha turns alpha FF into 00 and 00 into FF. So (2,0)
// becomes 00FF0000 and (1,0) becomes FF000000.
TEST(Graphics, BitmapsGoToFilesAndStreamsAndComeBack) {
    mbtest::TempDir dir;
    GuiScript s;
    const QString source =
        QStringLiteral("var B, C: TBitmap; St: TMemoryStream;\n"
                       "function Hx(V: Integer): string;\nbegin\n  Result := Format('%.8x', [V]);\nend;\n"
                       "begin\n"
                       "  B := TBitmap.Create(3, 2);\n"
                       "  B.Pixels[0, 0] := claRed; B.Pixels[2, 1] := claBlue;\n"
                       "  B.SaveToFile('%1/a.png');\n"
                       "  B.SaveToFile('%1/a.bmp');\n"
                       "  C := TBitmap.CreateFromFile('%1/a.png');\n"
                       "  Log(IntToStr(C.Width) + 'x' + IntToStr(C.Height) + ' ' + Hx(C.Pixels[2, 1]));\n"
                       "  C.LoadFromFile('%1/a.bmp', 90);\n"
                       "  Log(IntToStr(C.Width) + 'x' + IntToStr(C.Height));\n"
                       "  St := TMemoryStream.Create;\n"
                       "  B.SaveToStream(St);\n"
                       "  St.Position := 0;\n"
                       "  C.Free;\n"
                       "  C := TBitmap.CreateFromStream(St);\n"
                       "  Log(Hx(C.Pixels[0, 0]) + ' ' + Hx(C.Pixels[1, 0]));\n"
                       "  C.FlipHorizontal;\n"
                       "  C.InvertAlpha;\n"
                       "  Log(Hx(C.Pixels[2, 0]) + ' ' + Hx(C.Pixels[1, 0]));\n"
                       "  St.Free; C.Free; B.Free;\n"
                       "end.\n")
            .arg(dir.path());
    // run returns an empty string when nothing was raised.
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"3x2 FF0000FF", "2x3", "FFFF0000 00000000", "00FF0000 FF000000"}));
    // PNG is what a stream holds.
    EXPECT_TRUE(QImage(dir.filePath(QStringLiteral("a.png")), "PNG").pixel(0, 0) == 0xFFFF0000u);
}

// A case passes when parse returns the expected flag and each bounding-box edge is within 0.1. The
// bounds come from these paths. The arc from (0,10) to (20,10) with radius 10 is a half circle up
// to y 0. Flags written "1010 0" read as 1, 0, then the end point 10 0, giving the half below, 5
// deep. T and S reflect the previous control point, so the curve swings to the other side: -5 for
// the quadratic, and -7.5, three quarters of 10, for the cubic. The failures are an unknown
// command, a missing coordinate and data with no leading command.
TEST(Graphics, PathDataReadsSvgPaths) {
    struct Case {
        const char* data;
        bool ok;
        QRectF bounds;
    } cases[] = {
        {"M 0 0 L 10 0 L 10 10 Z", true, QRectF(0, 0, 10, 10)},
        {"m1,1 h4 v4 h-4 z", true, QRectF(1, 1, 4, 4)},
        {"M0 0L5-5 5 5", true, QRectF(0, -5, 5, 10)},
        {"M 0 10 A 10 10 0 0 1 20 10", true, QRectF(0, 0, 20, 10)},
        {"M0 0a5 5 0 1010 0", true, QRectF(0, 0, 10, 5)}, // flags run together; the half below
        {"M 0 0 Q 10 10 20 0 T 40 0", true, QRectF(0, -5, 40, 10)},
        {"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0", true, QRectF(0, -7.5, 20, 15)},
        {"M 0 0 X 1 1", false, {}},
        {"M 0", false, {}},
        {"10 10", false, {}},
    };
    for (const Case& c : cases) {
        QPainterPath p;
        EXPECT_EQ(mb::TPathData::parse(QString::fromLatin1(c.data), p), c.ok) << c.data;
        if (!c.ok)
            continue;
        const QRectF b = p.boundingRect();
        EXPECT_NEAR(b.left(), c.bounds.left(), 0.1) << c.data;
        EXPECT_NEAR(b.top(), c.bounds.top(), 0.1) << c.data;
        EXPECT_NEAR(b.width(), c.bounds.width(), 0.1) << c.data;
        EXPECT_NEAR(b.height(), c.bounds.height(), 0.1) << c.data;
    }
}

} // namespace
