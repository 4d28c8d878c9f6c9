#pragma once

// How the graphics, forms and controls modules take their arguments and give
// their results: a colour is the low 32 bits of any whole number (signed or
// unsigned, as Pixels takes it) and reads back signed; a record comes out of
// its wrapper object, which must be there and be of the record's class (nil,
// a freed object or another class raises); a record result is a new wrapper
// that the script owns.

#include "engine/modules/ClassMember.h"
#include "engine/modules/core/FloatRecords.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace mb {

inline quint32 colourOf(const Variant& v) {
    return static_cast<quint32>(v.toInt64());
}
// The colour as scripts read it: the signed reading of its 32 bits.
inline Variant colourValue(quint32 colour) {
    return Variant(static_cast<qint32>(colour));
}

QRectF qRect(const RectF& r);
RectF rectF(const QRectF& r);
QTransform qTransform(const MatrixF& m);
MatrixF matrixF(const QTransform& t);

// Record arguments out of their wrappers.
QRectF rectArg(BuiltinArgs& a, int i);
QPointF pointArg(BuiltinArgs& a, int i);
VectorF vectorArg(BuiltinArgs& a, int i);
QTransform matrixArg(BuiltinArgs& a, int i);
// A record held by a value (a property write).
QRectF rectOf(const Variant& v);

// New wrappers, owned by the script.
Variant rectResult(const QRectF& r);
Variant pointResult(const QPointF& p);
Variant vectorResult(const VectorF& v);
Variant matrixResult(const QTransform& t);

// A whole-number array index, checked against a count: the list's index
// error outside 0..count-1.
int listIndex(const Variant& v, int count);

} // namespace mb
