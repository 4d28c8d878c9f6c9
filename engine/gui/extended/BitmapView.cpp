/*
 * Paints a TBitmap's image either at its own size from the top-left corner, or scaled to fit and
 * centred. setBitmap hooks the bitmap's onChange, so any change resizes and repaints the view.
 */
#include "engine/gui/extended/BitmapView.h"

#include "engine/gui/graphics/TBitmap.h"

#include <QPainter>

namespace mb {

BitmapView::BitmapView(Fit fit) : fit_(fit) {}

BitmapView::~BitmapView() {
    setBitmap(nullptr);
}

void BitmapView::setBitmap(TBitmap* bitmap) {
    // Detach the previous bitmap so it no longer calls into this view; the destructor relies on
    // this step too.
    if (bitmap_ != nullptr)
        bitmap_->onChange = nullptr;
    bitmap_ = bitmap;
    if (bitmap_ != nullptr)
        bitmap_->onChange = [this] {
            if (fit_ == Fit::OwnSize)
                resize(sizeHint());
            update();
        };
    update();
}

QSize BitmapView::sizeHint() const {
    return bitmap_ == nullptr || bitmap_->IsEmpty() ? QSize(0, 0) : bitmap_->image().size();
}

void BitmapView::paintEvent(QPaintEvent*) {
    if (bitmap_ == nullptr || bitmap_->IsEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& image = bitmap_->image();
    if (fit_ == Fit::OwnSize) {
        p.drawImage(QPoint(0, 0), image);
        return;
    }
    // Shrunk or grown to fit, centred.
    QSizeF size = image.size();
    // For example, a 200x100 image in a 50x50 view scales to 50x25 and is drawn at (0, 12.5).
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
    p.drawImage(target, image);
}

} // namespace mb
