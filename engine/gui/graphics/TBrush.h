#pragma once

#include "engine/modules/core/TCollection.h"

#include <QBrush>
#include <QRectF>

#include <functional>
#include <memory>

namespace mb {

class TBitmap;

// One stop of a gradient: a colour at an offset from 0 to 1.
class TGradientPoint : public TCollectionItem {
public:
    quint32 Color = 0xFF000000u;
    double Offset = 0;
    void Assign(TPersistent* source) override;
};

class TGradientPoints : public TCollection {
public:
    TGradientPoint& add(quint32 colour, double offset);
    TGradientPoint* point(int index) const;
};

// A gradient over the shape it fills: linear from top to bottom, or radial
// from the centre; two points (black to white) when made.
class TGradient : public TPersistent {
public:
    enum Style { gsLinear, gsRadial };

    TGradient();
    int Style = gsLinear;
    TGradientPoints& Points() const { return *points_; }
    QBrush qbrush() const;
    void Assign(TPersistent* source) override;

private:
    std::unique_ptr<TGradientPoints> points_;
};

// A bitmap that a brush tiles (wmTile), shows once (wmTileOriginal) or
// stretches over the shape (wmTileStretch).
class TBrushBitmap : public TPersistent {
public:
    enum WrapMode { wmTile, wmTileOriginal, wmTileStretch };

    TBrushBitmap();
    ~TBrushBitmap() override;
    TBitmap& Bitmap() const { return *bitmap_; }
    int WrapMode = wmTile;
    void Assign(TPersistent* source) override;

private:
    std::unique_ptr<TBitmap> bitmap_;
};

// Registered for scripts; they hold nothing.
class TBrushResource : public TPersistent {};
class TBrushGrab : public TPersistent {};

// How a shape is filled or stroked: not at all (bkNone), with a colour
// (bkSolid), a gradient (bkGradient) or a bitmap (bkBitmap). Resource and
// grab brushes fill with their colour.
class TBrush : public TPersistent {
public:
    enum Kind { bkNone, bkSolid, bkGradient, bkBitmap, bkResource, bkGrab };

    TBrush(int defaultKind = bkSolid, quint32 defaultColour = 0xFFFFFFFFu);
    ~TBrush() override;

    int Kind() const { return kind_; }
    void SetKind(int kind);
    quint32 Color() const { return colour_; }
    void SetColor(quint32 colour);
    TGradient& Gradient() const { return *gradient_; }
    TBrushBitmap& Bitmap() const { return *bitmap_; }
    // What a script's TBrush.Create gives: the kind and colour, which are
    // also the brush's defaults.
    void setDefaults(int kind, quint32 colour);
    int DefaultKind() const { return defaultKind_; }
    quint32 DefaultColor() const { return defaultColour_; }

    bool paints() const { return kind_ != bkNone; }
    // The brush for a shape whose bounds are area.
    QBrush qbrush(const QRectF& area) const;
    // Where in that shape the brush paints: all of it, except for a bitmap
    // shown once (only over the bitmap at the shape's corner).
    QRectF paintsWithin(const QRectF& area) const;
    void Assign(TPersistent* source) override;

    // Told of changes made through the brush's own setters.
    std::function<void()> onChange;

private:
    void changed();

    int kind_;
    quint32 colour_;
    int defaultKind_;
    quint32 defaultColour_;
    std::unique_ptr<TGradient> gradient_;
    std::unique_ptr<TBrushBitmap> bitmap_;
};

} // namespace mb
