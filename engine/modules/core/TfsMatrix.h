#pragma once

#include "engine/modules/core/FloatRecords.h"
#include "engine/modules/core/TPersistent.h"

namespace mb {

// A 3 by 3 floating matrix handed to scripts; m11 ... m33 are published.
class TfsMatrix : public TPersistent {
public:
    TfsMatrix() = default;
    explicit TfsMatrix(const MatrixF& m) : FMatrix(m) {}
    MatrixF GetRect() const { return FMatrix; }
    void AssignFromRect() {}
    void AssignToRect() {}
    void Assign(TPersistent* source) override;

    MatrixF FMatrix;
};

} // namespace mb
