// Assign of the four geometry wrappers: a wrapper takes the record of another
// of its own class.
#include "engine/modules/core/TfsMatrix.h"
#include "engine/modules/core/TfsPointF.h"
#include "engine/modules/core/TfsRectF.h"
#include "engine/modules/core/TfsVector.h"

namespace mb {

void TfsRectF::Assign(TPersistent* source) {
    FRectF = assignSource<TfsRectF>(source).FRectF;
}

void TfsPointF::Assign(TPersistent* source) {
    FPointF = assignSource<TfsPointF>(source).FPointF;
}

void TfsVector::Assign(TPersistent* source) {
    FVector = assignSource<TfsVector>(source).FVector;
}

void TfsMatrix::Assign(TPersistent* source) {
    FMatrix = assignSource<TfsMatrix>(source).FMatrix;
}

} // namespace mb
