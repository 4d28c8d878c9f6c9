/*
 * Puts a BitmapView at the bitmap's own size inside a QScrollArea, so a bitmap larger than the
 * control scrolls. The control owns the bitmap, and the view only points at it.
 */
#include "engine/gui/extended/TImageViewer.h"

#include "engine/gui/extended/BitmapView.h"
#include "engine/gui/graphics/TBitmap.h"

#include <QScrollArea>

namespace mb {

TImageViewer::TImageViewer()
    : TStyledControl(new QScrollArea), bitmap_(std::make_unique<TBitmap>()),
      view_(new BitmapView(BitmapView::Fit::OwnSize)) {
    view_->setBitmap(bitmap_.get());
    area().setWidget(view_);
}

TImageViewer::~TImageViewer() {
    // The view is detached first because the scroll area owns it and it can outlive the bitmap
    // that is freed after this body.
    view_->setBitmap(nullptr);
}

QScrollArea& TImageViewer::area() const {
    return *static_cast<QScrollArea*>(widget());
}

} // namespace mb
