/*
 * Keeps Min, Max, Value and Frequency as doubles in the object and copies them onto either a
 * QAbstractSlider or a QProgressBar as integer positions worth a hundredth each. Each setter
 * updates the fields and then calls show, which rewrites the whole widget with its signals
 * blocked. A move by the user arrives through valueChanged in userMoved, which turns the position
 * back into a value. Both paths fire OnChange only when the stored value really changes.
 */
#include "engine/gui/forms/TRangeControl.h"

#include "engine/gui/forms/SignalEvents.h"

#include <QDial>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace mb {

namespace {

constexpr double kSteps = 100;

// Scales by 100, clamps to fit an int, then rounds half away from zero: 0.125 gives 12.5 and then
// 13, and 3e7 gives 3e9, which is held at 2e9.
int position(double v) {
    return static_cast<int>(std::lround(std::clamp(v * kSteps, -2.0e9, 2.0e9)));
}

} // namespace

TRangeControl::TRangeControl(QAbstractSlider* slider, int orientation)
    : TStyledControl(slider), slider_(slider), orientation_(orientation) {
    // The slider is the context object, so the connection ends when the widget is destroyed.
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [this](int p) { userMoved(p); });
    // Pushes the defaults at once: range 0 to 10000 and position 0.
    show();
}

TRangeControl::TRangeControl(QProgressBar* bar) : TStyledControl(bar), bar_(bar) {
    show();
}

void TRangeControl::show() {
    const Qt::Orientation o = orientation_ == 1 ? Qt::Vertical : Qt::Horizontal;
    if (slider_ != nullptr) {
        // setRange and setValue can emit valueChanged, which would run userMoved and fire OnChange
        // a second time.
        const QSignalBlocker hold(slider_);
        slider_->setOrientation(o);
        slider_->setRange(position(min_), position(max_));
        slider_->setValue(position(value_));
        // With a frequency of 0 the widget's steps are left as they are. A small frequency such as
        // 0.004 rounds to position 0, so each step is held at least at 1.
        if (frequency_ > 0) {
            slider_->setSingleStep(std::max(1, position(frequency_)));
            slider_->setPageStep(std::max(1, position(frequency_)));
            // Only a QSlider draws ticks; a scroll bar just takes the steps.
            if (auto* s = qobject_cast<QSlider*>(slider_)) {
                s->setTickInterval(std::max(1, position(frequency_)));
                s->setTickPosition(QSlider::TicksBelow);
            }
        }
    } else if (bar_ != nullptr) {
        bar_->setOrientation(o);
        bar_->setRange(position(min_), position(max_));
        bar_->setValue(position(value_));
    }
}

void TRangeControl::SetMin(double v) {
    min_ = v;
    // A min above the max pulls the max up: min 150 with max 100 gives a range of 150 to 150.
    // SetValue then clamps the value into it and fires OnChange if it moved.
    max_ = std::max(max_, min_);
    SetValue(value_);
    show();
}

void TRangeControl::SetMax(double v) {
    max_ = v;
    min_ = std::min(min_, max_);
    SetValue(value_);
    show();
}

void TRangeControl::SetValue(double v) {
    const double clamped = std::clamp(v, min_, max_);
    // Setting the value it already holds, or one that clamps to it, fires nothing.
    const bool changed = clamped != value_;
    value_ = clamped;
    show();
    if (changed)
        fireFromSignal(*this, "OnChange");
}

void TRangeControl::SetFrequency(double v) {
    frequency_ = std::max(0.0, v);
    show();
}

void TRangeControl::SetOrientation(int o) {
    orientation_ = o == 1 ? 1 : 0;
    show();
}

void TRangeControl::userMoved(int p) {
    // Position 1234 gives 12.34, clamped to the range. The widget already shows this position, so
    // show is not called.
    const double v = std::clamp(p / kSteps, min_, max_);
    if (v == value_)
        return;
    value_ = v;
    fireFromSignal(*this, "OnChange");
}

// Nothing is connected for a progress bar, so only the script's changes fire OnChange.
TProgressBar::TProgressBar() : TRangeControl(new QProgressBar) {
    setDefaultSize(100, 20);
}

TCustomTrack::TCustomTrack() : TRangeControl(new QSlider, 0) {
    setDefaultSize(100, 20);
}

TScrollBar::TScrollBar() : TRangeControl(new QScrollBar, 0) {
    setDefaultSize(100, 18);
}

TArcDial::TArcDial() : TStyledControl(new QDial) {
    setDefaultSize(50, 50);
    auto* dial = static_cast<QDial*>(widget());
    dial->setRange(0, 359);
    dial->setWrapping(true);
    QObject::connect(dial, &QDial::valueChanged, dial, [this] { fireFromSignal(*this, "OnChange"); });
}

TAniIndicator::TAniIndicator() : TStyledControl(new QProgressBar) {
    setDefaultSize(50, 50);
    // A QProgressBar with a range of 0 to 0 shows a busy animation instead of a value.
    static_cast<QProgressBar*>(widget())->setRange(0, 0);
    static_cast<QProgressBar*>(widget())->setTextVisible(false);
}

} // namespace mb
