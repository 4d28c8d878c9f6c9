#pragma once

#include "engine/modules/core/TPersistent.h"
#include "engine/objects/DeferredDestroy.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace mb {

class TCanvas;
class TStream;

// A bitmap: a QImage of non-premultiplied 32-bit ARGB pixels, so that a
// pixel reads back exactly as it was written. Sizes are checked: a negative
// side, or more than 2^28 pixels, raises. Files are read and written by their
// extension (PNG, JPEG, BMP ...); streams hold PNG. Whoever shows the bitmap
// is told of every change. An operation that draws into the bitmap while
// handlers run (PaintTo) holds it in use: freed meanwhile, it waits.
class TBitmap : public TPersistent, public DeferredDestroy {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    void destroyByScript() override { destroyWhenUnused(); }

    // Raises unless a bitmap of this size may be made.
    static void checkSize(qint64 width, qint64 height);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // A new size clears the bitmap.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    bool IsEmpty() const { return image_.isNull(); }

    void Clear(quint32 colour);
    void ClearRect(const QRectF& rect, quint32 colour);
    // Turns the picture by the angle (degrees, clockwise) about its centre;
    // the bitmap grows to hold all of it.
    void Rotate(double angle);
    void FlipHorizontal();
    void FlipVertical();
    void InvertAlpha();

    void LoadFromFile(const QString& fileName, double rotate = 0);
    void SaveToFile(const QString& fileName) const;
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void BitmapChanged() { changed(); }

    // The pixel at x, y as ARGB; outside the bitmap raises a range error.
    quint32 Pixel(int x, int y) const;
    void SetPixel(int x, int y, quint32 colour);

    TCanvas& Canvas();
    const QImage& image() const { return image_; }
    // Takes a picture over (converted to the bitmap's pixel format; checked).
    void setImage(const QImage& image);
    void Assign(TPersistent* source) override;

    std::function<void()> onChange;

protected:
    void letGo() override;
    void destroyNow() override { delete this; }

private:
    void changed();
    void checkPixel(int x, int y) const;

    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
};

} // namespace mb
