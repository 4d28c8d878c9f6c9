/*
 * Shows a bitmap that the control owns, in a BitmapView that fits it inside the control. The view
 * only points at the bitmap.
 */
#include "engine/gui/extended/TImage.h"

#include "engine/gui/extended/BitmapView.h"
#include "engine/gui/graphics/TBitmap.h"

namespace mb {

TImage::TImage() : TControl(new BitmapView(BitmapView::Fit::Inside)), bitmap_(std::make_unique<TBitmap>()) {
    static_cast<BitmapView*>(widget())->setBitmap(bitmap_.get());
}

TImage::~TImage() {
    // The widget outlives the bitmap here.
    if (auto* view = static_cast<BitmapView*>(widget()))
        view->setBitmap(nullptr);
}

} // namespace mb
