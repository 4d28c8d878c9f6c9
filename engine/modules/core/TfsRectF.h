#pragma once

#include "engine/modules/core/FloatRecords.h"
#include "engine/modules/core/TPersistent.h"

namespace mb {

// A floating rectangle handed to scripts; Left, Top, Right and Bottom are
// published.
class TfsRectF : public TPersistent {
public:
    TfsRectF() = default;
    explicit TfsRectF(const RectF& r) : FRectF(r) {}
    RectF GetRect() const { return FRectF; }
    RectF* GetRectP() { return &FRectF; }
    void Assign(TPersistent* source) override;

    RectF FRectF;
};

} // namespace mb
