/*
 * Shows a TBitmap that the image control owns, in a private widget that paints it scaled to fit
 * and centred. The bitmap's change hook repaints the widget and fires OnChange, and the destructor
 * undoes both links before the bitmap is freed. TSizeGrip only wraps a QSizeGrip at a 16 by 16
 * default size.
 */
#include "engine/gui/forms/TImageControl.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/graphics/TBitmap.h"

#include <QPainter>
#include <QSizeGrip>
#include <QWidget>

namespace mb {

namespace {

class PictureWidget : public QWidget {
public:
    // The control's bitmap; it is set back to null in the control's destructor, so a late paint
    // draws nothing.
    const TBitmap* bitmap = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (bitmap == nullptr || bitmap->IsEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize shown = bitmap->image().size().scaled(size(), Qt::KeepAspectRatio);
        // For example, a 200x100 image in a 100x100 widget scales to 100x50 and is drawn at (0,
        // 25).
        const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        p.drawImage(target, bitmap->image());
    }
};

} // namespace

TImageControl::TImageControl() : TStyledControl(new PictureWidget), bitmap_(std::make_unique<TBitmap>()) {
    setDefaultSize(100, 100);
    static_cast<PictureWidget*>(widget())->bitmap = bitmap_.get();
    bitmap_->onChange = [this] {
        widget()->update();
        fireFromSignal(*this, "OnChange");
    };
}

TImageControl::~TImageControl() {
    bitmap_->onChange = nullptr;
    static_cast<PictureWidget*>(widget())->bitmap = nullptr;
}

TSizeGrip::TSizeGrip() : TStyledControl(new QSizeGrip(nullptr)) {
    setDefaultSize(16, 16);
}

} // namespace mb
