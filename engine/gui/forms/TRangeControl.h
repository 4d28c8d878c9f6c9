#pragma once

#include "engine/gui/framework/TControl.h"

class QAbstractSlider;
class QProgressBar;

namespace mb {

// A control with a value between Min and Max (tracks, scroll bars, progress
// bars). Values are floating; the Qt widget shows them in steps of 1/100.
// Frequency is the step a key or a page moves (0: the widget's own).
// Orientation: 0 horizontal, 1 vertical. OnChange follows every change of
// Value after creation, by the user or the script.
class TRangeControl : public TStyledControl {
public:
    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    double Value() const { return value_; }
    void SetValue(double v);
    double Frequency() const { return frequency_; }
    void SetFrequency(double v);
    int Orientation() const { return orientation_; }
    void SetOrientation(int o);

protected:
    TRangeControl(QAbstractSlider* slider, int orientation);
    TRangeControl(QProgressBar* bar);
    // A control that keeps the range without showing it.
    explicit TRangeControl(QWidget* other) : TStyledControl(other) {}
    // Shows the range on the widget (signals held back).
    void show();
    void userMoved(int position);

private:
    QAbstractSlider* slider_ = nullptr;
    QProgressBar* bar_ = nullptr;
    double min_ = 0, max_ = 100, value_ = 0, frequency_ = 0;
    int orientation_ = 0;
};

class TProgressBar : public TRangeControl {
public:
    TProgressBar();
};

class TCustomTrack : public TRangeControl {
public:
    TCustomTrack();
};

class TTrack : public TCustomTrack {};
class TTrackBar : public TCustomTrack {};
class TBitmapTrackBar : public TTrackBar {};

class TScrollBar : public TRangeControl {
public:
    TScrollBar();
};

class TSmallScrollBar : public TScrollBar {};

// A dial: a QDial; OnChange follows its value.
class TArcDial : public TStyledControl {
public:
    TArcDial();
};

// A busy indicator: a QProgressBar without a range.
class TAniIndicator : public TStyledControl {
public:
    TAniIndicator();
};

// A thumb of a track, on its own an empty area.
class TThumb : public TStyledControl {
public:
    TThumb() { setDefaultSize(20, 20); }
};

} // namespace mb
