#pragma once

// The small graphics classes that scripts name but that hold little or
// nothing: line metrics (what MeasureLines fills), a spline, bounds, a
// transform and a bitmap codec.

#include "engine/modules/core/TPersistent.h"

#include <vector>

namespace mb {

// The lines of a measured text: where each starts in the text, how many
// characters it takes, and its size.
class TLineMetricInfo : public ScriptObject {
public:
    struct Line {
        int Index = 0;
        int Length = 0;
        double Width = 0;
        double Height = 0;
    };
    std::vector<Line> Metrics;
};

class TSpline : public ScriptObject {};

class TBounds : public TPersistent {
public:
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    void Assign(TPersistent* source) override {
        const TBounds& o = assignSource<TBounds>(source);
        Left = o.Left;
        Top = o.Top;
        Right = o.Right;
        Bottom = o.Bottom;
    }
};

class TTransform : public TPersistent {};
class TBitmapCodec : public TPersistent {};

} // namespace mb
