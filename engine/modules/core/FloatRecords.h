#pragma once

namespace mb {

// The single-precision records that the geometry wrappers carry.
struct RectF {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const RectF&) const = default;
};

struct PointF {
    float X = 0, Y = 0;
    bool operator==(const PointF&) const = default;
};

struct VectorF {
    float X = 0, Y = 0, W = 0;
    bool operator==(const VectorF&) const = default;
};

struct MatrixF {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool operator==(const MatrixF&) const = default;
};

} // namespace mb
