// TCanvas's members. Records come out of their wrapper objects; a polygon is
// an array of TfsPointF objects, the clip rectangles an array of TfsRectF
// objects, and every element is checked like an object argument.
#include "engine/gui/graphics/GraphicsArgs.h"
#include "engine/gui/graphics/GraphicsMembers.h"
#include "engine/gui/graphics/GraphicsObjects.h"
#include "engine/gui/graphics/TBitmap.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/gui/graphics/TCanvas.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/gui/graphics/TPathData.h"
#include "engine/modules/core/TStream.h"
#include "engine/modules/core/TfsPointF.h"
#include "engine/modules/core/TfsRectF.h"

namespace mb::graphics_rtti {

namespace {

// Every canvas member reaches its TCanvas through this helper, which passes the script object
// through self<TCanvas>.
TCanvas& cnv(ScriptObject* o) {
    return self<TCanvas>(o);
}

double num(BuiltinArgs& a, int i) {
    return a.get(i).toDouble();
}

// A Boolean argument such as WordWrap or HighSpeed, read with toBool.
bool flag(BuiltinArgs& a, int i) {
    return a.get(i).toBool();
}

// The elements of an array argument, each an object of class T.
template <class T, class F> void eachElement(const Variant& array, F f) {
    // A value that is not an array raises ArrayRequired before any element is looked at.
    if (!array.isArray())
        raiseError(ErrorKind::ArrayRequired);
    // Walks dimension 1 from its low bound to its high bound inclusive. When the high bound is
    // below the low one, the loop makes no turn and f is never called.
    for (int i = array.arrayLowBound(1); i <= array.arrayHighBound(1); ++i) {
        // When objectAs gives null, because the element is nil or of another class, the call
        // raises NilObject instead of passing it on.
        T* t = objectAs<T>(array.arrayElement(i).toObject());
        if (t == nullptr)
            raiseError(ErrorKind::NilObject);
        f(*t);
    }
}

// Points keep the array's order; each record's float X and Y become one QPointF.
QPolygonF polygonArg(BuiltinArgs& a, int i) {
    QPolygonF polygon;
    eachElement<TfsPointF>(a.get(i), [&](TfsPointF& p) { polygon << QPointF(p.FPointF.X, p.FPointF.Y); });
    return polygon;
}

// Each rectangle is converted by qRect from its Left, Top, Right and Bottom corners, in array
// order.
std::vector<QRectF> rectsArg(BuiltinArgs& a, int i) {
    std::vector<QRectF> rects;
    eachElement<TfsRectF>(a.get(i), [&](TfsRectF& r) { rects.push_back(qRect(r.FRectF)); });
    return rects;
}

std::vector<double> numbersArg(BuiltinArgs& a, int i) {
    const Variant array = a.get(i);
    if (!array.isArray())
        raiseError(ErrorKind::ArrayRequired);
    std::vector<double> out;
    for (int k = array.arrayLowBound(1); k <= array.arrayHighBound(1); ++k)
        out.push_back(array.arrayElement(k).toDouble());
    return out;
}

// A canvas call with no result.
template <class F> MemberBody act(F) {
    // Only F's type reaches the body: F{} builds a fresh instance at each call. That needs F to be
    // default-constructible, so a lambda given to act must capture nothing.
    return [](ScriptObject* o, BuiltinArgs& a) {
        F{}(cnv(o), a);
        // Every act member reads as 0 in the script, like a procedure.
        return Variant(0);
    };
}

// Argument indices follow each declaration's parameters, starting at 0. Stroke and Font have only
// getters, so scripts change them through the objects those getters return. Matrix returns a new
// TfsMatrix copy at each read, so editing that copy leaves the canvas alone; SetMatrix or
// MultyMatrix change it.
const ClassMember kCanvas[] = {
    method("function BeginScene: Boolean",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(cnv(o).BeginScene()); }),
    method("procedure EndScene", act([](TCanvas& c, BuiltinArgs&) { c.EndScene(); })),
    method("procedure Clear(Color: TAlphaColor)",
           act([](TCanvas& c, BuiltinArgs& a) { c.Clear(colourOf(a.get(0))); })),
    method("procedure ClearRect(ARect: TfsRectF; AColor: TAlphaColor = 0)",
           act([](TCanvas& c, BuiltinArgs& a) { c.ClearRect(rectArg(a, 0), colourOf(a.get(1))); })),
    method("procedure SetMatrix(const M: TfsMatrix)",
           act([](TCanvas& c, BuiltinArgs& a) { c.SetMatrix(matrixArg(a, 0)); })),
    method("procedure MultyMatrix(const M: TfsMatrix)",
           act([](TCanvas& c, BuiltinArgs& a) { c.MultyMatrix(matrixArg(a, 0)); })),
    method("function SaveState: TCanvasSaveState",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(&cnv(o).SaveState()); }),
    method("procedure RestoreState(State: TCanvasSaveState)",
           act([](TCanvas& c, BuiltinArgs& a) { c.RestoreState(argRequired<TCanvasSaveState>(a, 0)); })),
    method("procedure SetClipRects(ARects: array of TfsRectF)",
           act([](TCanvas& c, BuiltinArgs& a) { c.SetClipRects(rectsArg(a, 0)); })),
    method("procedure IntersectClipRect(ARect: TfsRectF)",
           act([](TCanvas& c, BuiltinArgs& a) { c.IntersectClipRect(rectArg(a, 0)); })),
    method("procedure ExcludeClipRect(ARect: TfsRectF)",
           act([](TCanvas& c, BuiltinArgs& a) { c.ExcludeClipRect(rectArg(a, 0)); })),
    method("procedure ResetClipRect", act([](TCanvas& c, BuiltinArgs&) { c.ResetClipRect(); })),
    method("procedure DrawLine(APt1: TfsPointF; APt2: TfsPointF; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.DrawLine(pointArg(a, 0), pointArg(a, 1), num(a, 2)); })),
    method("procedure FillRect(ARect: TfsRectF; XRadius: Single; YRadius: Single; ACorners: TCorners; "
           "AOpacity: Single; ACornerType: TCornerType)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // TCorners and TCornerType arrive as whole numbers from argInt and reach FillRect
               // unchanged. XRadius and YRadius are indices 1 and 2, the opacity index 4.
               c.FillRect(rectArg(a, 0), num(a, 1), num(a, 2), argInt(a, 3), num(a, 4), argInt(a, 5));
           })),
    method("procedure DrawRect(ARect: TfsRectF; XRadius: Single; YRadius: Single; ACorners: TCorners; "
           "AOpacity: Single; ACornerType: TCornerType)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // Same argument layout as FillRect, so one script call can switch between filling
               // and outlining by name alone.
               c.DrawRect(rectArg(a, 0), num(a, 1), num(a, 2), argInt(a, 3), num(a, 4), argInt(a, 5));
           })),
    method("procedure FillEllipse(ARect: TfsRectF; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.FillEllipse(rectArg(a, 0), num(a, 1)); })),
    method("procedure DrawEllipse(ARect: TfsRectF; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.DrawEllipse(rectArg(a, 0), num(a, 1)); })),
    method("procedure FillArc(Center: TfsPointF; Radius: TfsPointF; StartAngle: Single; SweepAngle: Single; "
           "AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // Radius is a point, so the arc's x and y radii can differ; both angles go on as
               // doubles.
               c.FillArc(pointArg(a, 0), pointArg(a, 1), num(a, 2), num(a, 3), num(a, 4));
           })),
    method("procedure DrawArc(Center: TfsPointF; Radius: TfsPointF; StartAngle: Single; SweepAngle: Single; "
           "AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) {
               c.DrawArc(pointArg(a, 0), pointArg(a, 1), num(a, 2), num(a, 3), num(a, 4));
           })),
    method("function PtInPath(APoint: TfsPointF; APath: TPathData): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The point and the path are both required objects; the Boolean result comes
               // straight from the canvas.
               return Variant(cnv(o).PtInPath(pointArg(a, 0), argRequired<TPathData>(a, 1)));
           }),
    method("procedure FillPath(APath: TPathData; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.FillPath(argRequired<TPathData>(a, 0), num(a, 1)); })),
    method("procedure DrawPath(APath: TPathData; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.DrawPath(argRequired<TPathData>(a, 0), num(a, 1)); })),
    method("procedure DrawBitmap(ABitmap: TBitmap; SrcRect: TfsRectF; DstRect: TfsRectF; AOpacity: Single; "
           "HighSpeed: Boolean)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // Source and destination are separate rectangles, so part of the bitmap can be
               // scaled into any area. HighSpeed is the fifth argument, read with flag.
               c.DrawBitmap(argRequired<TBitmap>(a, 0), rectArg(a, 1), rectArg(a, 2), num(a, 3), flag(a, 4));
           })),
    method("procedure DrawRectSides(ARect: TfsRectF; XRadius: Single; YRadius: Single; ACorners: TCorners; "
           "AOpacity: Single; ASides: TSides; ACornerType: TCornerType)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // The parameters follow the declaration: ASides is index 5 and the corner type
               // index 6, after the opacity at 4.
               c.DrawRectSides(rectArg(a, 0), num(a, 1), num(a, 2), argInt(a, 3), num(a, 4), argInt(a, 5),
                               argInt(a, 6));
           })),
    method("procedure FillPolygon(Points: TPolygon; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.FillPolygon(polygonArg(a, 0), num(a, 1)); })),
    method("procedure DrawPolygon(Points: TPolygon; AOpacity: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.DrawPolygon(polygonArg(a, 0), num(a, 1)); })),
    method("function LoadFontFromStream(AStream: TStream): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               // True only when Qt accepted the stream's bytes as a font.
               return Variant(cnv(o).LoadFontFromStream(argRequired<TStream>(a, 0)));
           }),
    method("procedure FillText(ARect: TfsRectF; AText: string; WordWrap: Boolean; AOpacity: Single; Flags: "
           "TFillTextFlags; ATextAlign: TTextAlign; AVTextAlign: TTextAlign)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // In Flags, bit 1 turns on right-to-left layout; the two alignments use 0, 1 and 2
               // for left/top, right/bottom and centre/middle.
               c.FillText(rectArg(a, 0), argText(a, 1), flag(a, 2), num(a, 3), argInt(a, 4), argInt(a, 5),
                          argInt(a, 6));
           })),
    method("procedure MeasureText(var ARect: TfsRectF; AText: string; WordWrap: Boolean; Flags: "
           "TFillTextFlags; ATextAlign: TTextAlign; AVTextAlign: TTextAlign)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // The rectangle object itself carries the result.
               TfsRectF& r = argRequired<TfsRectF>(a, 0);
               // The rectangle is read out, laid out and written back through rectF as floats. The
               // script gets the bounds of the laid-out lines, or a zero-size rectangle at its old
               // top left when the text makes no lines.
               r.FRectF = rectF(c.MeasureText(qRect(r.FRectF), argText(a, 1), flag(a, 2), argInt(a, 3),
                                              argInt(a, 4), argInt(a, 5)));
           })),
    method("procedure MeasureLines(ALines: TLineMetricInfo; ARect: TfsRectF; AText: string; WordWrap: "
           "Boolean; Flags: TFillTextFlags; ATextAlign: TTextAlign; AVTextAlign: TTextAlign)",
           act([](TCanvas& c, BuiltinArgs& a) {
               // The TLineMetricInfo object is refilled: its old metrics are cleared and one entry
               // is added per laid-out line.
               c.MeasureLines(argRequired<TLineMetricInfo>(a, 0), rectArg(a, 1), argText(a, 2), flag(a, 3),
                              argInt(a, 4), argInt(a, 5), argInt(a, 6));
           })),
    method("function TextToPath(Path: TPathData; ARect: TfsRectF; AText: string; WordWrap: Boolean; "
           "ATextAlign: TTextAlign; AVTextAlign: TTextAlign): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               // There is no Flags parameter: TextToPath lays the text out with flags 0, so it
               // always runs left to right.
               return Variant(cnv(o).TextToPath(argRequired<TPathData>(a, 0), rectArg(a, 1), argText(a, 2),
                                                flag(a, 3), argInt(a, 4), argInt(a, 5)));
           }),
    method("function TextWidth(AText: string): Single",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(cnv(o).TextWidth(argText(a, 0))); }),
    method("function TextHeight(AText: string): Single",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(cnv(o).TextHeight(argText(a, 0))); }),
    method("procedure SetCustomDash(Dash: array; Offset: Single)",
           act([](TCanvas& c, BuiltinArgs& a) { c.SetCustomDash(numbersArg(a, 0), num(a, 1)); })),
    property("Stroke", "TBrush", [](ScriptObject* o) { return objectValue(&cnv(o).Stroke()); }),
    property(
        "StrokeCap", "TStrokeCap", [](ScriptObject* o) { return Variant(cnv(o).StrokeCap); },
        [](ScriptObject* o, const Variant& v) { cnv(o).StrokeCap = v.toInt32(); }),
    property(
        "StrokeDash", "TStrokeDash", [](ScriptObject* o) { return Variant(cnv(o).StrokeDash()); },
        [](ScriptObject* o, const Variant& v) { cnv(o).SetStrokeDash(v.toInt32()); }),
    property(
        "StrokeJoin", "TStrokeJoin", [](ScriptObject* o) { return Variant(cnv(o).StrokeJoin); },
        [](ScriptObject* o, const Variant& v) { cnv(o).StrokeJoin = v.toInt32(); }),
    property(
        "StrokeThickness", "Single", [](ScriptObject* o) { return Variant(cnv(o).StrokeThickness); },
        [](ScriptObject* o, const Variant& v) { cnv(o).StrokeThickness = v.toDouble(); }),
    // Assigning Fill copies the brush.
    property(
        "Fill", "TBrush", [](ScriptObject* o) { return objectValue(&cnv(o).Fill()); },
        [](ScriptObject* o, const Variant& v) {
            // A nil or non-TBrush value raises NilObject. Otherwise the canvas's own Fill copies
            // it through Assign, and later changes to the script's brush do not reach the canvas.
            auto* b = objectAs<TBrush>(v.toObject());
            if (b == nullptr)
                raiseError(ErrorKind::NilObject);
            cnv(o).Fill().Assign(b);
        }),
    property("Font", "TFont", [](ScriptObject* o) { return objectValue(&cnv(o).Font()); }),
    property("Matrix", "TfsMatrix", [](ScriptObject* o) { return matrixResult(cnv(o).Matrix()); }),
    property("Width", "Integer", [](ScriptObject* o) { return Variant(cnv(o).Width()); }),
    property("Height", "Integer", [](ScriptObject* o) { return Variant(cnv(o).Height()); }),
};

} // namespace

// Like bitmapMembers, returns a span over a static array that lives for the whole run.
std::span<const ClassMember> canvasMembers() {
    return kCanvas;
}

} // namespace mb::graphics_rtti
