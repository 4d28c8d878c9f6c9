#include "engine/gui/framework/WidgetParking.h"

#include <QHash>
#include <QWidget>

namespace mb {

namespace {

class Parking;

QHash<const QWidget*, Parking*>& parkings() {
    static QHash<const QWidget*, Parking*> h;
    return h;
}

class Parking final : public QWidget {
public:
    explicit Parking(QWidget& window) : QWidget(&window), window_(&window) {
        hide();
        // Behind the window's own widgets, whose stacking it leaves alone.
        lower();
        parkings().insert(window_, this);
    }
    ~Parking() override {
        parkings().remove(window_);
        // The waiting widgets belong to controls that live on.
        const QObjectList waiting = children();
        for (QObject* c : waiting)
            if (auto* w = qobject_cast<QWidget*>(c))
                w->setParent(nullptr);
    }

private:
    const QWidget* window_;
};

} // namespace

void parkWidget(QWidget& widget) {
    QWidget* window = widget.window();
    if (window == &widget)
        return;
    Parking* parking = parkings().value(window, nullptr);
    if (parking == nullptr)
        parking = new Parking(*window); // the window frees it
    widget.setParent(parking);
}

bool isParked(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent != nullptr && parkings().value(parent->window(), nullptr) == parent;
}

} // namespace mb
