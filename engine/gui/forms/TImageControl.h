#pragma once

#include "engine/gui/framework/TControl.h"

#include <memory>

namespace mb {

class TBitmap;

// A picture shown scaled into the control, keeping its proportions; the
// control owns its Bitmap, and OnChange follows every change of it.
class TImageControl : public TStyledControl {
public:
    TImageControl();
    ~TImageControl() override;
    TBitmap& Bitmap() const { return *bitmap_; }

private:
    std::unique_ptr<TBitmap> bitmap_;
};

// A grip in a corner that resizes the window: a QSizeGrip.
class TSizeGrip : public TStyledControl {
public:
    TSizeGrip();
};

} // namespace mb
