/*
 * Implements the brush and the objects it owns: gradient points, a gradient and a brush bitmap.
 * Each Assign copies values into objects the receiver already owns, rather than sharing them.
 * TBrush turns its kind into a QBrush for the area being painted. Its setters and Assign call
 * onChange after they change the brush.
 */
#include "engine/gui/graphics/TBrush.h"

#include "engine/gui/graphics/TBitmap.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>

namespace mb {

void TGradientPoint::Assign(TPersistent* source) {
    const TGradientPoint& other = assignSource<TGradientPoint>(source);
    Color = other.Color;
    Offset = other.Offset;
}

// Creates the point and hands its ownership to the collection through AddItem.
TGradientPoint& TGradientPoints::add(quint32 colour, double offset) {
    auto p = std::make_unique<TGradientPoint>();
    p->Color = colour;
    p->Offset = offset;
    return static_cast<TGradientPoint&>(AddItem(std::move(p)));
}

TGradientPoint* TGradientPoints::point(int index) const {
    // Returns null for an item that is not a TGradientPoint. The callers here skip such items.
    return dynamic_cast<TGradientPoint*>(Items(index));
}

TGradient::TGradient() : points_(std::make_unique<TGradientPoints>()) {
    // A new gradient runs from opaque black at offset 0 to opaque white at offset 1.
    points_->add(0xFF000000u, 0);
    points_->add(0xFFFFFFFFu, 1);
}

QBrush TGradient::qbrush() const {
    QGradientStops stops;
    for (int i = 0; i < points_->Count(); ++i)
        if (const TGradientPoint* p = points_->point(i))
            stops.append({std::clamp(p->Offset, 0.0, 1.0), QColor::fromRgba(p->Color)});
    // The stable sort keeps points with equal offsets in collection order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    if (Style == gsRadial) {
        // In bounding-box mode, coordinates are fractions of the painted shape. The radial
        // gradient is centred in the shape with half its size as radius, and the linear one runs
        // from top to bottom.
        QRadialGradient g(0.5, 0.5, 0.5);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setStops(stops);
        return QBrush(g);
    }
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setStops(stops);
    return QBrush(g);
}

void TGradient::Assign(TPersistent* source) {
    const TGradient& other = assignSource<TGradient>(source);
    // The self-check is needed because clearing the points first would leave nothing to copy.
    if (&other == this)
        return;
    Style = other.Style;
    points_->Clear();
    for (int i = 0; i < other.points_->Count(); ++i)
        if (const TGradientPoint* p = other.points_->point(i))
            points_->add(p->Color, p->Offset);
}

TBrushBitmap::TBrushBitmap() : bitmap_(std::make_unique<TBitmap>()) {}

TBrushBitmap::~TBrushBitmap() = default;

void TBrushBitmap::Assign(TPersistent* source) {
    const TBrushBitmap& other = assignSource<TBrushBitmap>(source);
    if (&other == this)
        return;
    WrapMode = other.WrapMode;
    bitmap_->Assign(other.bitmap_.get());
}

TBrush::TBrush(int defaultKind, quint32 defaultColour)
    : kind_(defaultKind), colour_(defaultColour), defaultKind_(defaultKind), defaultColour_(defaultColour),
      gradient_(std::make_unique<TGradient>()), bitmap_(std::make_unique<TBrushBitmap>()) {}

TBrush::~TBrush() = default;

void TBrush::setDefaults(int kind, quint32 colour) {
    // Clamped to 0..bkGrab, so an unknown kind falls back to the nearest valid kind.
    defaultKind_ = std::clamp(kind, 0, static_cast<int>(bkGrab));
    defaultColour_ = colour;
    kind_ = defaultKind_;
    colour_ = colour;
    changed();
}

void TBrush::changed() {
    if (onChange)
        onChange();
}

void TBrush::SetKind(int kind) {
    kind_ = std::clamp(kind, 0, static_cast<int>(bkGrab));
    changed();
}

void TBrush::SetColor(quint32 colour) {
    colour_ = colour;
    changed();
}

QBrush TBrush::qbrush(const QRectF& area) const {
    switch (kind_) {
    case bkNone:
        // Solid and any other kind not listed, such as resource or grab, paint the plain colour.
        return Qt::NoBrush;
    case bkGradient:
        return gradient_->qbrush();
    case bkBitmap: {
        const QImage& image = bitmap_->Bitmap().image();
        if (image.isNull())
            return Qt::NoBrush;
        QBrush b(image);
        QTransform t;
        t.translate(area.left(), area.top());
        // Stretch scales the picture to the area: a 50 x 50 picture in a 200 x 100 area is scaled
        // 4 x 2.
        if (bitmap_->WrapMode == TBrushBitmap::wmTileStretch && area.width() > 0 && area.height() > 0)
            t.scale(area.width() / image.width(), area.height() / image.height());
        // wmTile keeps the brush untransformed, tiled from the painter's origin. The other modes
        // anchor the picture at the area's top-left.
        if (bitmap_->WrapMode != TBrushBitmap::wmTile)
            b.setTransform(t);
        return b;
    }
    default:
        return QBrush(QColor::fromRgba(colour_));
    }
}

QRectF TBrush::paintsWithin(const QRectF& area) const {
    // Only the original-size mode limits painting, to one copy of the picture: area (10, 10, 200,
    // 100) with a 50 x 40 picture gives (10, 10, 50, 40).
    if (kind_ != bkBitmap || bitmap_->WrapMode != TBrushBitmap::wmTileOriginal)
        return area;
    const QImage& image = bitmap_->Bitmap().image();
    return QRectF(area.topLeft(), QSizeF(image.width(), image.height())).intersected(area);
}

void TBrush::Assign(TPersistent* source) {
    const TBrush& other = assignSource<TBrush>(source);
    if (&other == this)
        return;
    // The defaults are not copied, only the current kind and colour, and onChange is called once
    // at the end.
    kind_ = other.kind_;
    colour_ = other.colour_;
    gradient_->Assign(other.gradient_.get());
    bitmap_->Assign(other.bitmap_.get());
    changed();
}

} // namespace mb
