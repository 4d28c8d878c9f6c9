#pragma once

#include "engine/modules/core/TPersistent.h"

#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

class QImage;
class QPainter;
class QWidget;

namespace mb {

class TBitmap;
class TBrush;
class TCanvas;
class TFont;
class TLineMetricInfo;
class TPathData;
class TStream;

// What SaveState keeps: the canvas's brushes, font, stroke, matrix and clip.
// The canvas that made it owns it.
class TCanvasSaveState : public TPersistent {
public:
    explicit TCanvasSaveState(const TCanvas& owner);
    ~TCanvasSaveState() override;
    const TCanvas& owner() const { return owner_; }

private:
    friend class TCanvas;
    const TCanvas& owner_;
    std::unique_ptr<TBrush> fill_, stroke_;
    std::unique_ptr<TFont> font_;
    double thickness_ = 1;
    int cap_ = 0, join_ = 0, dash_ = 0;
    std::vector<double> customDash_;
    double dashOffset_ = 0;
    QTransform matrix_;
    bool clipped_ = false;
    QPainterPath clip_;
};

// Drawing for scripts, with a QPainter. A bitmap's canvas draws into the
// bitmap between BeginScene and EndScene (scenes nest; the outermost one
// holds the painter). A control's canvas draws on the control only while
// the control paints (its paint events and PaintTo); elsewhere BeginScene
// gives False. Outside a scene every drawing call does nothing.
//
// Fill paints shapes and text, Stroke draws outlines; opacity arguments scale
// the alpha of what a call draws. Angles are degrees, clockwise. Corners and
// sides are bit sets: corners top-left 1, top-right 2, bottom-left 4,
// bottom-right 8; sides top 1, left 2, bottom 4, right 8. Text alignment:
// left 0, right 1, centre 2; vertically top 0, bottom 1, centre 2.
class TCanvas : public TPersistent {
public:
    enum CornerType { ctRound, ctBevel, ctInnerRound, ctInnerLine };
    enum StrokeDashKind { sdSolid, sdDash, sdDot, sdDashDot, sdDashDotDot, sdCustom };

    explicit TCanvas(TBitmap& bitmap);
    explicit TCanvas(QWidget& widget);
    ~TCanvas() override;

    // ---- scenes -------------------------------------------------------------
    bool BeginScene();
    void EndScene();
    bool drawing() const { return painter_ != nullptr; }
    // A control's canvas: its widget paints (the painter is open) until paintEnded.
    void paintStarted();
    void paintEnded();
    // A bitmap's canvas: the bitmap is about to change behind the painter,
    // and has changed (the painter is closed and opened again).
    void targetChanging();
    void targetChanged();

    // What the canvas draws on: a bitmap, or a control's widget.
    TBitmap* bitmap() const { return bitmap_; }
    QWidget* widget() const;

    int Width() const;
    int Height() const;
    // Runs before a control's canvas measures its widget, whose size may
    // wait to be placed (the controls supply it).
    static void (*beforeMeasuringWidget)();

    // ---- state ----------------------------------------------------------------
    TBrush& Fill() const { return *fill_; }
    TBrush& Stroke() const { return *stroke_; }
    TFont& Font() const { return *font_; }
    double StrokeThickness = 1;
    int StrokeCap = 0;  // scFlat, scRound
    int StrokeJoin = 0; // sjMiter, sjRound, sjBevel
    int StrokeDash() const { return dash_; }
    void SetStrokeDash(int dash);
    void SetCustomDash(const std::vector<double>& dash, double offset);
    const QTransform& Matrix() const { return matrix_; }
    void SetMatrix(const QTransform& m) { matrix_ = m; }
    void MultyMatrix(const QTransform& m) { matrix_ = m * matrix_; }
    TCanvasSaveState& SaveState();
    // Raises unless the state was saved by this canvas.
    void RestoreState(TCanvasSaveState& state);

    // ---- clipping (within the scene) -------------------------------------------
    void SetClipRects(const std::vector<QRectF>& rects);
    void IntersectClipRect(const QRectF& rect);
    void ExcludeClipRect(const QRectF& rect);
    void ResetClipRect();

    // ---- drawing --------------------------------------------------------------
    void Clear(quint32 colour);
    void ClearRect(const QRectF& rect, quint32 colour);
    void DrawLine(QPointF p1, QPointF p2, double opacity);
    void FillRect(const QRectF& rect, double rx, double ry, int corners, double opacity, int cornerType);
    void DrawRect(const QRectF& rect, double rx, double ry, int corners, double opacity, int cornerType);
    void DrawRectSides(const QRectF& rect, double rx, double ry, int corners, double opacity, int sides,
                       int cornerType);
    void FillEllipse(const QRectF& rect, double opacity);
    void DrawEllipse(const QRectF& rect, double opacity);
    void FillArc(QPointF centre, QPointF radius, double start, double sweep, double opacity);
    void DrawArc(QPointF centre, QPointF radius, double start, double sweep, double opacity);
    bool PtInPath(QPointF point, const TPathData& path) const;
    void FillPath(const TPathData& path, double opacity);
    void DrawPath(const TPathData& path, double opacity);
    void DrawBitmap(const TBitmap& bitmap, const QRectF& src, const QRectF& dst, double opacity,
                    bool highSpeed);
    void FillPolygon(const QPolygonF& points, double opacity);
    void DrawPolygon(const QPolygonF& points, double opacity);
    // A picture drawn into a rectangle (PaintTo).
    void drawPicture(const QImage& picture, const QRectF& dst);

    // ---- text -----------------------------------------------------------------
    bool LoadFontFromStream(TStream& stream);
    void FillText(const QRectF& rect, const QString& text, bool wordWrap, double opacity, int flags,
                  int align, int vAlign);
    QRectF MeasureText(const QRectF& rect, const QString& text, bool wordWrap, int flags, int align,
                       int vAlign) const;
    void MeasureLines(TLineMetricInfo& lines, const QRectF& rect, const QString& text, bool wordWrap,
                      int flags, int align, int vAlign) const;
    bool TextToPath(TPathData& path, const QRectF& rect, const QString& text, bool wordWrap, int align,
                    int vAlign) const;
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // The outline FillRect and DrawRect use.
    static QPainterPath rectPath(const QRectF& rect, double rx, double ry, int corners, int cornerType);

private:
    void open();
    void close();
    void prepare(double opacity);
    QPen pen(const QRectF& area) const;
    void fill(const QPainterPath& path, double opacity);
    void stroke(const QPainterPath& path, double opacity);

    TBitmap* bitmap_ = nullptr;
    QPointer<QWidget> widget_;
    std::unique_ptr<QPainter> painter_;
    int scenes_ = 0;
    bool painting_ = false;
    std::unique_ptr<TBrush> fill_, stroke_;
    std::unique_ptr<TFont> font_;
    int dash_ = sdSolid;
    std::vector<double> customDash_;
    double dashOffset_ = 0;
    QTransform matrix_;
    std::vector<std::unique_ptr<TCanvasSaveState>> states_;
};

} // namespace mb
