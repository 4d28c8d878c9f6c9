/*
 * Draws for scripts through a QPainter that exists only while a scene or a control's paint is
 * open. A bitmap's canvas opens the painter on the outermost BeginScene, then closes it and
 * reports the bitmap changed on the matching EndScene. A control's canvas gets its painter from
 * paintStarted and loses it in paintEnded; there BeginScene only counts. Shape calls build a
 * QPainterPath and pass it to fill or stroke, which return when no painter is open, apply matrix_
 * and opacity through prepare, and use the fill brush or a pen made from the stroke brush.
 * SaveState and RestoreState copy brushes, font, stroke settings, matrix and clip to and from
 * states the canvas keeps.
 */
#include "engine/gui/graphics/TCanvas.h"

#include "engine/gui/graphics/TBitmap.h"
#include "engine/gui/graphics/TBrush.h"
#include "engine/gui/graphics/TFont.h"
#include "engine/gui/graphics/TPathData.h"
#include "engine/values/ScriptError.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace mb {

namespace {

// Bit values of the corners argument; a corner is rounded only when its bit is set.
constexpr int kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8;
// Bit values of the sides argument of DrawRectSides.
constexpr int kSideTop = 1, kSideLeft = 2, kSideBottom = 4, kSideRight = 8;
// The control points of a quarter ellipse drawn as one cubic curve.
constexpr double kKappa = 0.5522847498;

// The way round a corner from a (on the side before it) to b (on the side
// after it); c is the corner of the rectangle.
void corner(QPainterPath& p, QPointF a, QPointF c, QPointF b, int type) {
    // A sharp corner (its bit unset, or a radius of 0) has all three points equal and gets a plain
    // line to the corner.
    if (a == c && b == c) {
        p.lineTo(c);
        return;
    }
    p.lineTo(a);
    // inner is the corner mirrored through the rounding's two ends. For c = (0,0), a = (0,5) and b
    // = (5,0) it is (5,5), so ctInnerRound bends inward around it and ctInnerLine cuts a square
    // notch through it.
    const QPointF inner = a + b - c;
    switch (type) {
    case TCanvas::ctBevel:
        p.lineTo(b);
        break;
    case TCanvas::ctInnerRound:
        p.cubicTo(a + (inner - a) * kKappa, b + (inner - b) * kKappa, b);
        break;
    case TCanvas::ctInnerLine:
        p.lineTo(inner);
        p.lineTo(b);
        break;
    // ctRound, and any type value not listed, bends toward c: the usual outward rounding.
    default:
        p.cubicTo(a + (c - a) * kKappa, b + (c - b) * kKappa, b);
        break;
    }
}

// Index 0 to 3 runs clockwise from top-left, and from/to follow that direction, so an outline can
// go straight from to[i] to from[i+1] along one side.
struct Corners {
    // Per corner (top-left, top-right, bottom-right, bottom-left): the point
    // where the rounding starts, the corner, where it ends.
    QPointF from[4], at[4], to[4];
};

// Radii are held between 0 and half the rectangle's width and height, so the two roundings on one
// side never overlap; a corner whose bit is unset gets radius 0. For r = (0,0,10,4), rx = 8, ry =
// 3 and only kTopLeft: rx becomes 5 and ry 2, from[0] = (0,2), to[0] = (5,0), and the other three
// corners have from = at = to.
Corners cornersOf(const QRectF& r, double rx, double ry, int corners) {
    rx = std::clamp(rx, 0.0, r.width() / 2);
    ry = std::clamp(ry, 0.0, r.height() / 2);
    const auto x = [&](int bit) { return (corners & bit) != 0 ? rx : 0.0; };
    const auto y = [&](int bit) { return (corners & bit) != 0 ? ry : 0.0; };
    Corners c;
    c.at[0] = r.topLeft();
    c.from[0] = {r.left(), r.top() + y(kTopLeft)};
    c.to[0] = {r.left() + x(kTopLeft), r.top()};
    c.at[1] = r.topRight();
    c.from[1] = {r.right() - x(kTopRight), r.top()};
    c.to[1] = {r.right(), r.top() + y(kTopRight)};
    c.at[2] = r.bottomRight();
    c.from[2] = {r.right(), r.bottom() - y(kBottomRight)};
    c.to[2] = {r.right() - x(kBottomRight), r.bottom()};
    c.at[3] = r.bottomLeft();
    c.from[3] = {r.left() + x(kBottomLeft), r.bottom()};
    c.to[3] = {r.left(), r.bottom() - y(kBottomLeft)};
    return c;
}

// sdSolid and values out of range give a solid line; sdCustom also needs the pattern that pen()
// sets.
Qt::PenStyle penStyle(int dash) {
    switch (dash) {
    case TCanvas::sdDash:
        return Qt::DashLine;
    case TCanvas::sdDot:
        return Qt::DotLine;
    case TCanvas::sdDashDot:
        return Qt::DashDotLine;
    case TCanvas::sdDashDotDot:
        return Qt::DashDotDotLine;
    case TCanvas::sdCustom:
        return Qt::CustomDashLine;
    default:
        return Qt::SolidLine;
    }
}

// An arc as a path: start and sweep in degrees, clockwise on the screen.
QPainterPath arcPath(QPointF centre, QPointF radius, double start, double sweep, bool pie) {
    // Qt counts arc angles counter-clockwise, so start and sweep are negated. Start 0 with sweep
    // 90 runs from the ellipse's right-hand point down to its bottom point.
    const QRectF box(centre.x() - radius.x(), centre.y() - radius.y(), 2 * radius.x(), 2 * radius.y());
    QPainterPath p;
    // A pie is a wedge closed through the centre, for filling. An open arc starts with arcMoveTo,
    // so no line runs in from the path's origin.
    if (pie) {
        p.moveTo(centre);
        p.arcTo(box, -start, -sweep);
        p.closeSubpath();
    } else {
        p.arcMoveTo(box, -start);
        p.arcTo(box, -start, -sweep);
    }
    return p;
}

} // namespace

// ---- saved states -------------------------------------------------------------

TCanvasSaveState::TCanvasSaveState(const TCanvas& owner)
    : owner_(owner), fill_(std::make_unique<TBrush>()), stroke_(std::make_unique<TBrush>()),
      font_(std::make_unique<TFont>()) {}

// Defined here, where TBrush and TFont are complete types, so the unique_ptr members can delete
// them.
TCanvasSaveState::~TCanvasSaveState() = default;

// ---- the canvas -------------------------------------------------------------------

TCanvas::TCanvas(TBitmap& bitmap) : bitmap_(&bitmap) {
    // Fill and stroke start as solid brushes with this colour, which TBrush's constructor also
    // records as their default kind and colour.
    fill_ = std::make_unique<TBrush>(TBrush::bkSolid, 0xFF000000u);
    stroke_ = std::make_unique<TBrush>(TBrush::bkSolid, 0xFF000000u);
    font_ = std::make_unique<TFont>();
}

// widget_ is a QPointer, so it reads null once the widget is destroyed. Width and Height then give
// 0.
TCanvas::TCanvas(QWidget& widget) : widget_(&widget) {
    fill_ = std::make_unique<TBrush>(TBrush::bkSolid, 0xFF000000u);
    stroke_ = std::make_unique<TBrush>(TBrush::bkSolid, 0xFF000000u);
    font_ = std::make_unique<TFont>();
}

// Ends any painter still open before the canvas goes.
TCanvas::~TCanvas() {
    close();
}

// The bitmap's image is painted in place, hence the const_cast. When begin fails no painter is
// held, so drawing() is false and every drawing call returns at once.
void TCanvas::open() {
    if (bitmap_ != nullptr) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(const_cast<QImage*>(&bitmap_->image()))) {
            painter_.reset();
            return;
        }
    } else if (widget_ != nullptr) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(widget_.data())) {
            painter_.reset();
            return;
        }
    }
    // Smooth drawing is the default; DrawBitmap turns smooth pixmap scaling off for its own call
    // only.
    if (painter_)
        painter_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                 QPainter::SmoothPixmapTransform);
}

// Does nothing when no painter is open; the destructor and paintEnded rely on that.
void TCanvas::close() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

// Scenes nest. For a bitmap only the outermost one opens the painter, and a failed call is not
// counted, so it needs no EndScene. Begin, Begin, End, End takes scenes_ through 1 (painter
// opened), 2, 1 and 0 (painter closed).
bool TCanvas::BeginScene() {
    if (bitmap_ != nullptr) {
        // An empty bitmap has nothing to paint into, so no scene starts.
        if (bitmap_->IsEmpty())
            return false;
        if (scenes_ == 0)
            open();
        if (!painter_)
            return false;
        ++scenes_;
        return true;
    }
    // A control's canvas: only while the control paints.
    if (!painting_ || !painter_)
        return false;
    // A control's painter comes from paintStarted; here scenes are only counted.
    ++scenes_;
    return true;
}

void TCanvas::EndScene() {
    // An EndScene without a BeginScene is ignored, so the count never drops below 0.
    if (scenes_ == 0)
        return;
    // Only a bitmap's last EndScene closes the painter. The bitmap is told of the change after
    // that, once nothing paints into its image. A control's painter stays open until paintEnded.
    if (--scenes_ == 0 && bitmap_ != nullptr) {
        close();
        bitmap_->BitmapChanged();
    }
}

void TCanvas::paintStarted() {
    // Scenes a script left open in the last paint are dropped before the new painter opens.
    painting_ = true;
    scenes_ = 0;
    open();
}

void TCanvas::paintEnded() {
    close();
    painting_ = false;
    scenes_ = 0;
}

void TCanvas::targetChanging() {
    // The painter is closed before the bitmap's image changes, but scenes_ is kept, so
    // targetChanged can reopen on the new image.
    if (bitmap_ != nullptr && painter_)
        close();
}

void TCanvas::targetChanged() {
    // Reopens only while a scene is still open. If the bitmap became empty the scenes are dropped,
    // so their EndScene calls are ignored. The new painter starts with no clip; each drawing call
    // sets the matrix again.
    if (bitmap_ != nullptr && scenes_ > 0 && !painter_) {
        if (bitmap_->IsEmpty())
            scenes_ = 0;
        else
            open();
    }
}

// Null unless the controls set it; Width and Height then read the widget's size as it stands.
void (*TCanvas::beforeMeasuringWidget)() = nullptr;

QWidget* TCanvas::widget() const {
    return widget_.data();
}

// A bitmap gives its own size. A widget runs the hook first so its size is settled, and a
// destroyed widget gives 0.
int TCanvas::Width() const {
    if (bitmap_ != nullptr)
        return bitmap_->Width();
    if (widget_ != nullptr && beforeMeasuringWidget != nullptr)
        beforeMeasuringWidget();
    return widget_ != nullptr ? widget_->width() : 0;
}

int TCanvas::Height() const {
    if (bitmap_ != nullptr)
        return bitmap_->Height();
    if (widget_ != nullptr && beforeMeasuringWidget != nullptr)
        beforeMeasuringWidget();
    return widget_ != nullptr ? widget_->height() : 0;
}

// ---- state -----------------------------------------------------------------------

void TCanvas::SetStrokeDash(int dash) {
    // Held within sdSolid..sdCustom: -1 gives sdSolid and 9 gives sdCustom.
    dash_ = std::clamp(dash, 0, static_cast<int>(sdCustom));
}

// Negative lengths become 0, and an odd list repeats its last entry: {4, 2, 1} becomes {4, 2, 1,
// 1}. An empty list means solid; any other list switches to sdCustom.
void TCanvas::SetCustomDash(const std::vector<double>& dash, double offset) {
    customDash_.clear();
    for (double d : dash)
        customDash_.push_back(std::max(d, 0.0));
    // Qt wants pairs of dash and gap.
    if (customDash_.size() % 2 == 1)
        customDash_.push_back(customDash_.back());
    dashOffset_ = offset;
    dash_ = customDash_.empty() ? sdSolid : sdCustom;
}

TCanvasSaveState& TCanvas::SaveState() {
    // Every state stays in states_ for the canvas's lifetime. The returned reference therefore
    // stays valid, and a state can be restored more than once.
    auto s = std::make_unique<TCanvasSaveState>(*this);
    s->fill_->Assign(fill_.get());
    s->stroke_->Assign(stroke_.get());
    s->font_->Assign(font_.get());
    s->thickness_ = StrokeThickness;
    s->cap_ = StrokeCap;
    s->join_ = StrokeJoin;
    s->dash_ = dash_;
    s->customDash_ = customDash_;
    s->dashOffset_ = dashOffset_;
    s->matrix_ = matrix_;
    // clipPath() is in the current transform's coordinates, which change between calls, so the
    // clip is mapped into device coordinates. Without a painter the state records no clip, and
    // restoring it on an open painter turns clipping off.
    if (painter_) {
        s->clipped_ = painter_->hasClipping();
        if (s->clipped_)
            s->clip_ = painter_->transform().map(painter_->clipPath());
    }
    states_.push_back(std::move(s));
    return *states_.back();
}

void TCanvas::RestoreState(TCanvasSaveState& s) {
    // States are compared by address; a state from another canvas is refused.
    if (&s.owner() != this)
        throw ScriptError(QStringLiteral("EInvalidOperation"),
                          QStringLiteral("The saved state belongs to another canvas"));
    fill_->Assign(s.fill_.get());
    stroke_->Assign(s.stroke_.get());
    font_->Assign(s.font_.get());
    StrokeThickness = s.thickness_;
    StrokeCap = s.cap_;
    StrokeJoin = s.join_;
    dash_ = s.dash_;
    customDash_ = s.customDash_;
    dashOffset_ = s.dashOffset_;
    matrix_ = s.matrix_;
    // With no painter open, only the canvas settings come back and the clip is left alone.
    if (painter_) {
        // The clip was kept in device coordinates.
        painter_->resetTransform();
        if (s.clipped_)
            painter_->setClipPath(s.clip_);
        else
            painter_->setClipping(false);
    }
}

// ---- clipping ------------------------------------------------------------------------

void TCanvas::SetClipRects(const std::vector<QRectF>& rects) {
    if (!painter_)
        return;
    // The rectangles are in canvas coordinates, through matrix_. Together they replace any clip.
    painter_->setTransform(matrix_);
    QPainterPath clip;
    for (const QRectF& r : rects)
        clip.addRect(r.normalized());
    painter_->setClipPath(clip);
}

void TCanvas::IntersectClipRect(const QRectF& rect) {
    if (!painter_)
        return;
    painter_->setTransform(matrix_);
    // With no clip yet the rectangle becomes the clip; otherwise it narrows the current one.
    painter_->setClipRect(rect.normalized(), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const QRectF& rect) {
    if (!painter_)
        return;
    // What is left: the current clip (or all of the target) less the rectangle.
    painter_->resetTransform();
    QPainterPath left;
    if (painter_->hasClipping())
        left = painter_->clipPath();
    else
        left.addRect(QRectF(0, 0, Width(), Height()));
    QPainterPath cut;
    cut.addRect(rect.normalized());
    painter_->setClipPath(left.subtracted(matrix_.map(cut)));
}

void TCanvas::ResetClipRect() {
    if (painter_)
        painter_->setClipping(false);
}

// ---- drawing --------------------------------------------------------------------------

void TCanvas::prepare(double opacity) {
    // matrix_ is set on each call because clipping, Clear and RestoreState leave other transforms
    // on the painter. Opacity is held within 0..1, and SourceOver makes each draw blend over what
    // is there.
    painter_->setTransform(matrix_);
    painter_->setOpacity(std::clamp(opacity, 0.0, 1.0));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPen TCanvas::pen(const QRectF& area) const {
    // No pen, so nothing is stroked, when the stroke brush is bkNone or the thickness is 0 or
    // less.
    if (!stroke_->paints() || StrokeThickness <= 0)
        return Qt::NoPen;
    // The brush is made for the path's bounds, so a gradient or bitmap spans the shape. StrokeCap
    // 1 gives round caps and any other value flat ones; StrokeJoin 1 gives round joins, 2 bevel,
    // and anything else miter.
    QPen p(stroke_->qbrush(area), StrokeThickness, penStyle(dash_),
           StrokeCap == 1 ? Qt::RoundCap : Qt::FlatCap,
           StrokeJoin == 1 ? Qt::RoundJoin : (StrokeJoin == 2 ? Qt::BevelJoin : Qt::MiterJoin));
    if (dash_ == sdCustom && !customDash_.empty()) {
        // Qt reads the custom pattern and its offset in units of the pen's width.
        p.setDashPattern(QList<qreal>(customDash_.begin(), customDash_.end()));
        p.setDashOffset(dashOffset_);
    }
    return p;
}

void TCanvas::fill(const QPainterPath& path, double opacity) {
    if (!painter_ || !fill_->paints())
        return;
    prepare(opacity);
    // The brush is built over the path's bounds. When it paints only part of them (a bitmap shown
    // once), the path is cut down to that part first.
    const QRectF area = path.boundingRect();
    const QRectF within = fill_->paintsWithin(area);
    if (within == area) {
        painter_->fillPath(path, fill_->qbrush(area));
    } else {
        QPainterPath limit;
        limit.addRect(within);
        painter_->fillPath(path.intersected(limit), fill_->qbrush(area));
    }
}

void TCanvas::stroke(const QPainterPath& path, double opacity) {
    if (!painter_)
        return;
    // The pen is built first, so nothing is prepared when there is nothing to stroke.
    const QPen p = pen(path.boundingRect());
    if (p.style() == Qt::NoPen)
        return;
    prepare(opacity);
    painter_->strokePath(path, p);
}

void TCanvas::Clear(quint32 colour) {
    if (!painter_)
        return;
    // Clear ignores matrix_ and covers the whole target. Source composition replaces each pixel,
    // alpha included, instead of blending; the clip still applies. SourceOver is set back for
    // later calls.
    painter_->resetTransform();
    painter_->setOpacity(1);
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(QRectF(0, 0, Width(), Height()), QColor::fromRgba(colour));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::ClearRect(const QRectF& rect, quint32 colour) {
    if (!painter_)
        return;
    // Works like Clear, but the rectangle is in canvas coordinates through matrix_.
    painter_->setTransform(matrix_);
    painter_->setOpacity(1);
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(rect.normalized(), QColor::fromRgba(colour));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::DrawLine(QPointF p1, QPointF p2, double opacity) {
    // A line has no inside, so only the stroke draws it.
    QPainterPath p(p1);
    p.lineTo(p2);
    stroke(p, opacity);
}

QPainterPath TCanvas::rectPath(const QRectF& rect, double rx, double ry, int corners, int cornerType) {
    const QRectF r = rect.normalized();
    const Corners c = cornersOf(r, rx, ry, corners);
    // The outline starts where the top-left rounding ends and runs clockwise, taking the top-left
    // corner last, so it closes where it began. For (0,0,10,10) with radius 2 on every corner it
    // starts at (2,0) and its first line runs to (8,0).
    QPainterPath p(c.to[0]);
    for (int i : {1, 2, 3, 0})
        corner(p, c.from[i], c.at[i], c.to[i], cornerType);
    p.closeSubpath();
    return p;
}

void TCanvas::FillRect(const QRectF& rect, double rx, double ry, int corners, double opacity,
                       int cornerType) {
    // FillRect and DrawRect share one outline, so a fill and a stroke of the same arguments line
    // up.
    fill(rectPath(rect, rx, ry, corners, cornerType), opacity);
}

void TCanvas::DrawRect(const QRectF& rect, double rx, double ry, int corners, double opacity,
                       int cornerType) {
    stroke(rectPath(rect, rx, ry, corners, cornerType), opacity);
}

void TCanvas::DrawRectSides(const QRectF& rect, double rx, double ry, int corners, double opacity, int sides,
                            int cornerType) {
    // Side i runs from to[i] to from[i+1], and the corner it leads into is drawn when that side or
    // the next one is set. With sides = kSideTop only, the loop draws the top edge, the top-right
    // corner after it, and the top-left corner on the left side's step. Each corner is its own
    // subpath, so it is not joined to its sides.
    const Corners c = cornersOf(rect.normalized(), rx, ry, corners);
    // Going round from the top-left corner: top, right, bottom, left; a
    // corner is drawn with either side that meets it.
    const int sideBits[4] = {kSideTop, kSideRight, kSideBottom, kSideLeft};
    QPainterPath p;
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        const bool side = (sides & sideBits[i]) != 0;
        const bool cornerAfter = side || (sides & sideBits[next]) != 0;
        if (side) {
            p.moveTo(c.to[i]);
            p.lineTo(c.from[next]);
        }
        if (cornerAfter) {
            if (!side)
                p.moveTo(c.from[next]);
            QPainterPath round(c.from[next]);
            corner(round, c.from[next], c.at[next], c.to[next], cornerType);
            p.addPath(round);
        }
    }
    stroke(p, opacity);
}

void TCanvas::FillEllipse(const QRectF& rect, double opacity) {
    QPainterPath p;
    p.addEllipse(rect.normalized());
    fill(p, opacity);
}

void TCanvas::DrawEllipse(const QRectF& rect, double opacity) {
    QPainterPath p;
    p.addEllipse(rect.normalized());
    stroke(p, opacity);
}

void TCanvas::FillArc(QPointF centre, QPointF radius, double start, double sweep, double opacity) {
    // Filled arcs are pie wedges closed through the centre.
    fill(arcPath(centre, radius, start, sweep, true), opacity);
}

void TCanvas::DrawArc(QPointF centre, QPointF radius, double start, double sweep, double opacity) {
    // Drawn arcs are open, with no lines to the centre.
    stroke(arcPath(centre, radius, start, sweep, false), opacity);
}

bool TCanvas::PtInPath(QPointF point, const TPathData& path) const {
    // The point is tested in the path's own coordinates; matrix_ plays no part, and no painter is
    // needed.
    return path.path().contains(point);
}

void TCanvas::FillPath(const TPathData& path, double opacity) {
    fill(path.path(), opacity);
}

void TCanvas::DrawPath(const TPathData& path, double opacity) {
    stroke(path.path(), opacity);
}

void TCanvas::DrawBitmap(const TBitmap& bitmap, const QRectF& src, const QRectF& dst, double opacity,
                         bool highSpeed) {
    // Draws only inside a scene, and only from a bitmap that has pixels.
    if (!painter_ || bitmap.IsEmpty())
        return;
    // When the canvas draws its own bitmap, the source is copied first. toAlignedRect rounds a
    // fractional source rectangle outward to whole pixels: (0.5,0.5,2,2) becomes (0,0,3,3).
    prepare(opacity);
    // highSpeed turns smooth scaling off for this call only.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    // A bitmap drawn onto itself is drawn from a copy.
    if (&bitmap == bitmap_)
        painter_->drawImage(dst.normalized(), bitmap.image().copy(src.normalized().toAlignedRect()));
    else
        painter_->drawImage(dst.normalized(), bitmap.image(), src.normalized());
    // Back to the smooth scaling that open sets.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void TCanvas::FillPolygon(const QPolygonF& points, double opacity) {
    QPainterPath p;
    p.addPolygon(points);
    // The polygon is closed, so the outline also runs from the last point back to the first.
    p.closeSubpath();
    fill(p, opacity);
}

void TCanvas::DrawPolygon(const QPolygonF& points, double opacity) {
    QPainterPath p;
    p.addPolygon(points);
    p.closeSubpath();
    stroke(p, opacity);
}

void TCanvas::drawPicture(const QImage& picture, const QRectF& dst) {
    if (!painter_)
        return;
    // Drawn at full opacity through matrix_, with neither brush.
    prepare(1);
    painter_->drawImage(dst.normalized(), picture);
}

} // namespace mb
