/*
 * Draws a checkable QAbstractButton as a slide switch: a rounded track with a round knob. TSwitch
 * wraps it through TRangeControl's constructor for other widgets, so the range is kept but never
 * shown. The button's toggled signal is reported as OnSwitch. IsChecked and SetIsChecked read and
 * write the button's checked state directly.
 */
#include "engine/gui/forms/TSwitch.h"

#include "engine/gui/forms/SignalEvents.h"

#include <QAbstractButton>
#include <QPainter>

namespace mb {

namespace {

class SwitchButton : public QAbstractButton {
public:
    SwitchButton() { setCheckable(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An inset of 1 keeps the pen inside the widget, and a radius of half the height rounds
        // both ends fully.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double radius = r.height() / 2;
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(isChecked() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
        p.drawRoundedRect(r, radius, radius);
        // For the default 78 by 27, the track runs from 1,1 to 77,26. The knob is 21 across and
        // sits at x 3 when off and at x 54 when on.
        const double d = r.height() - 4;
        const double x = isChecked() ? r.right() - 2 - d : r.left() + 2;
        p.setBrush(palette().color(QPalette::Base));
        p.drawEllipse(QRectF(x, r.top() + 2, d, d));
    }
};

} // namespace

TSwitch::TSwitch() : TRangeControl(new SwitchButton) {
    setDefaultSize(78, 27);
    auto* b = static_cast<QAbstractButton*>(widget());
    QObject::connect(b, &QAbstractButton::toggled, b, [this] { fireFromSignal(*this, "OnSwitch"); });
}

bool TSwitch::IsChecked() const {
    return static_cast<QAbstractButton*>(widget())->isChecked();
}

// setChecked emits toggled only when the state changes, so the script's changes fire OnSwitch too,
// and only real ones.
void TSwitch::SetIsChecked(bool on) {
    static_cast<QAbstractButton*>(widget())->setChecked(on);
}

} // namespace mb
