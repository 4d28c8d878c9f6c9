/*
 * Draws graph paper on a private widget that reads Frequency and Marks from its TPlotGrid on every
 * paint. The setters only store the value and ask for a repaint.
 */
#include "engine/gui/extended/TPlotGrid.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace mb {

namespace {

// Lines closer than this would only grey the control.
constexpr double kSmallestStep = 2;

class GridWidget : public QWidget {
public:
    explicit GridWidget(const TPlotGrid& grid) : grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Faint lines are drawn first and marks over them, so a mark that falls on a thin line
        // shows dark. With 10 and 50, every fifth line is a mark.
        lines(p, grid_.Frequency(), QColor(0, 0, 0, 40));
        lines(p, grid_.Marks(), QColor(0, 0, 0, 110));
    }

private:
    void lines(QPainter& p, double step, const QColor& colour) {
        // The negated comparison also rejects NaN, which fails every comparison.
        if (!(step >= kSmallestStep) || !std::isfinite(step))
            return;
        p.setPen(colour);
        // Offsetting by half a pixel puts a one-pixel pen on a single pixel column. Width 25 with
        // step 10 gives lines at 0.5, 10.5 and 20.5.
        for (double x = 0; x < width(); x += step)
            p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height()));
        for (double y = 0; y < height(); y += step)
            p.drawLine(QPointF(0, y + 0.5), QPointF(width(), y + 0.5));
    }

    const TPlotGrid& grid_;
};

} // namespace

TPlotGrid::TPlotGrid() : TControl(new GridWidget(*this)) {}

void TPlotGrid::SetFrequency(double frequency) {
    frequency_ = frequency;
    widget()->update();
}

void TPlotGrid::SetMarks(double marks) {
    marks_ = marks;
    widget()->update();
}

} // namespace mb
