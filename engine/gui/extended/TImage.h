#pragma once

#include "engine/gui/framework/TControl.h"

#include <memory>

namespace mb {

class TBitmap;

// A control that shows its Bitmap, fitted inside it.
class TImage : public TControl {
public:
    TImage();
    ~TImage() override;

    TBitmap& Bitmap() const { return *bitmap_; }

private:
    std::unique_ptr<TBitmap> bitmap_;
};

} // namespace mb
