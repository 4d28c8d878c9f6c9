/*
 * A plain widget catches mouse drags and hands the distance along the splitter's axis to dragBy.
 * dragBy finds the neighbour, the last visible control docked on the same side that comes before
 * the splitter among the parent's children. It then widens or narrows that control, never below
 * MinSize. The "most" sides count as their plain sides for this match.
 */
#include "engine/gui/forms/TSplitter.h"

#include "engine/gui/framework/ControlPlacement.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace mb {

namespace {

class SplitterWidget : public QWidget {
public:
    TSplitter* splitter = nullptr;

protected:
    // Every press records the position, but only the left button starts a drag.
    void mousePressEvent(QMouseEvent* e) override {
        last_ = e->globalPosition();
        dragging_ = e->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragging_ || splitter == nullptr)
            return;
        // The distance is taken from the previous move in screen coordinates, so the splitter's
        // own movement does not change the measured step.
        const QPointF d = e->globalPosition() - last_;
        last_ = e->globalPosition();
        const Dock dock = dockOf(splitter->Align());
        // Top and bottom splitters drag along y; all other docks use x.
        const bool vertical = dock == Dock::Top || dock == Dock::Bottom || dock == Dock::MostBottom;
        splitter->dragBy(static_cast<float>(vertical ? d.y() : d.x()));
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    QPointF last_;
    bool dragging_ = false;
};

// MostBottom, MostLeft and MostRight fold into Bottom, Left and Right; Top has no "most" variant.
bool sameSide(Dock a, Dock b) {
    auto side = [](Dock d) {
        switch (d) {
        case Dock::MostBottom:
            return Dock::Bottom;
        case Dock::MostLeft:
            return Dock::Left;
        case Dock::MostRight:
            return Dock::Right;
        default:
            return d;
        }
    };
    return side(a) == side(b);
}

} // namespace

TSplitter::TSplitter() : TStyledControl(new SplitterWidget) {
    static_cast<SplitterWidget*>(widget())->splitter = this;
    widget()->setCursor(Qt::SplitHCursor);
    setDefaultSize(5, 100);
    // Align 3 docks at the left.
    SetAlign(3);
}

TControl* TSplitter::neighbour() const {
    TFmxObject* parent = Parent();
    if (parent == nullptr)
        return nullptr;
    const Dock dock = dockOf(Align());
    TControl* found = nullptr;
    // The loop stops at the splitter, so `found` is the last matching control before it.
    for (TFmxObject* c : parent->Children()) {
        if (c == this)
            break;
        auto* control = dynamic_cast<TControl*>(c);
        if (control != nullptr && control->Visible() && sameSide(dockOf(control->Align()), dock))
            found = control;
    }
    return found;
}

void TSplitter::dragBy(float distance) {
    TControl* n = neighbour();
    if (n == nullptr)
        return;
    const Dock dock = dockOf(Align());
    const RectF b = n->BoundsRect();
    switch (dock) {
    case Dock::Left:
    case Dock::MostLeft:
        // On the left a drag to the right grows the neighbour; on the right side it shrinks it. A
        // width of 100 dragged by -90 gives 10, which is held at MinSize 20.
        n->SetBounds(b.Left, b.Top, std::max(MinSize, n->Width() + distance), n->Height());
        break;
    case Dock::Right:
    case Dock::MostRight:
        n->SetBounds(b.Left, b.Top, std::max(MinSize, n->Width() - distance), n->Height());
        break;
    case Dock::Top:
        n->SetBounds(b.Left, b.Top, n->Width(), std::max(MinSize, n->Height() + distance));
        break;
    case Dock::Bottom:
    case Dock::MostBottom:
        n->SetBounds(b.Left, b.Top, n->Width(), std::max(MinSize, n->Height() - distance));
        break;
    // Client, centred, fitted and undocked splitters resize nothing.
    default:
        break;
    }
}

} // namespace mb
