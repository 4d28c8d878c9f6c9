#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// Graph paper: thin lines every Frequency pixels, stronger ones every Marks
// pixels, from the top-left corner.
class TPlotGrid : public TControl {
public:
    TPlotGrid();

    double Frequency() const { return frequency_; }
    void SetFrequency(double frequency);
    double Marks() const { return marks_; }
    void SetMarks(double marks);

private:
    double frequency_ = 10;
    double marks_ = 50;
};

} // namespace mb
