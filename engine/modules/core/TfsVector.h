#pragma once

#include "engine/modules/core/FloatRecords.h"
#include "engine/modules/core/TPersistent.h"

namespace mb {

// A floating vector (X, Y, W) handed to scripts; pX, pY and pW are published.
class TfsVector : public TPersistent {
public:
    TfsVector() = default;
    explicit TfsVector(const VectorF& v) : FVector(v) {}
    VectorF GetRect() const { return FVector; }
    VectorF* GetRectP() { return &FVector; }
    void Assign(TPersistent* source) override;

    VectorF FVector;
};

} // namespace mb
