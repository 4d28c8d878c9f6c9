#pragma once

#include "engine/gui/framework/TControl.h"

#include <memory>

class QScrollArea;

namespace mb {

class BitmapView;
class TBitmap;

// A scroll area that shows its Bitmap at the bitmap's own size.
class TImageViewer : public TStyledControl {
public:
    TImageViewer();
    ~TImageViewer() override;

    TBitmap& Bitmap() const { return *bitmap_; }

private:
    QScrollArea& area() const;
    std::unique_ptr<TBitmap> bitmap_;
    BitmapView* view_;
};

} // namespace mb
