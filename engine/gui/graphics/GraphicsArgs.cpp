/*
 * Converts the float records behind TfsRectF, TfsPointF and TfsMatrix to and from Qt types.
 * Arguments are pulled out of their wrapper objects through argRequired. Results are new wrappers
 * that owned marks script-owned before handing over the raw pointer. listIndex checks an index
 * against a count.
 */
#include "engine/gui/graphics/GraphicsArgs.h"

#include "engine/modules/core/TfsMatrix.h"
#include "engine/modules/core/TfsPointF.h"
#include "engine/modules/core/TfsRectF.h"
#include "engine/modules/core/TfsVector.h"

namespace mb {

namespace {

// The object is marked script-owned while still held by the unique_ptr; only then is it released
// into the Variant.
template <class W> Variant owned(std::unique_ptr<W> w) {
    w->setScriptOwned(true);
    return Variant::fromObject(w.release());
}

} // namespace

QRectF qRect(const RectF& r) {
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
}

RectF rectF(const QRectF& r) {
    return RectF{static_cast<float>(r.left()), static_cast<float>(r.top()), static_cast<float>(r.right()),
                 static_cast<float>(r.bottom())};
}

QTransform qTransform(const MatrixF& m) {
    // Row r, column k maps to QTransform's m(r+1)(k+1), so m[2][0] and m[2][1] are the x and y
    // translation. matrixF reverses the mapping exactly, narrowing each value to float.
    return QTransform(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                      m.m[2][2]);
}

MatrixF matrixF(const QTransform& t) {
    MatrixF m;
    const double v[3][3] = {
        {t.m11(), t.m12(), t.m13()}, {t.m21(), t.m22(), t.m23()}, {t.m31(), t.m32(), t.m33()}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m.m[r][k] = static_cast<float>(v[r][k]);
    return m;
}

QRectF rectArg(BuiltinArgs& a, int i) {
    return qRect(argRequired<TfsRectF>(a, i).FRectF);
}

QPointF pointArg(BuiltinArgs& a, int i) {
    const PointF p = argRequired<TfsPointF>(a, i).FPointF;
    return QPointF(p.X, p.Y);
}

VectorF vectorArg(BuiltinArgs& a, int i) {
    return argRequired<TfsVector>(a, i).FVector;
}

QTransform matrixArg(BuiltinArgs& a, int i) {
    return qTransform(argRequired<TfsMatrix>(a, i).FMatrix);
}

QRectF rectOf(const Variant& v) {
    // A nil or wrong-class value raises NilObject, like a required argument.
    auto* r = objectAs<TfsRectF>(v.toObject());
    if (r == nullptr)
        raiseError(ErrorKind::NilObject);
    return qRect(r->FRectF);
}

Variant rectResult(const QRectF& r) {
    return owned(std::make_unique<TfsRectF>(rectF(r)));
}

Variant pointResult(const QPointF& p) {
    return owned(std::make_unique<TfsPointF>(PointF{static_cast<float>(p.x()), static_cast<float>(p.y())}));
}

Variant vectorResult(const VectorF& v) {
    return owned(std::make_unique<TfsVector>(v));
}

Variant matrixResult(const QTransform& t) {
    return owned(std::make_unique<TfsMatrix>(matrixF(t)));
}

// For a count of 3, indices 0 to 2 pass and 3 raises ListIndex with the text "3".
int listIndex(const Variant& v, int count) {
    const int i = v.toInt32();
    if (i < 0 || i >= count)
        raiseError(ErrorKind::ListIndex, QString::number(i));
    return i;
}

} // namespace mb
