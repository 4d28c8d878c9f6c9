#pragma once

#include "engine/modules/core/FloatRecords.h"
#include "engine/modules/core/TPersistent.h"

namespace mb {

// A floating point handed to scripts; pX and pY are published.
class TfsPointF : public TPersistent {
public:
    TfsPointF() = default;
    explicit TfsPointF(const PointF& p) : FPointF(p) {}
    PointF GetRect() const { return FPointF; }
    PointF* GetRectP() { return &FPointF; }
    void Assign(TPersistent* source) override;

    PointF FPointF;
};

} // namespace mb
