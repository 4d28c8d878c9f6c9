#include "engine/gui/framework/WidgetShowing.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace mb {

namespace {

// Holds the mouse while a widget shows; it is never shown, so it has no
// window.
QWidget* gHolder = nullptr;
bool gHolding = false;

// Where the pointer was when first asked in this turn of the event loop.
bool gPointerKnown = false;
QPoint gPointer;

QWidget& holder() {
    if (gHolder == nullptr) {
        gHolder = new QWidget;
        qAddPostRoutine([] {
            delete gHolder;
            gHolder = nullptr;
        });
    }
    return *gHolder;
}

QPoint pointer() {
    if (!gPointerKnown) {
        gPointer = QCursor::pos();
        gPointerKnown = true;
        // Once the event loop has run, the pointer may have moved.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { gPointerKnown = false; }, Qt::QueuedConnection);
    }
    return gPointer;
}

void release() {
    if (gHolding) {
        gHolding = false;
        gHolder->releaseMouse();
    }
}

// Whether Qt, showing the widget, would look for the widget under the
// pointer and could only find that the pointer is not over this one.
bool lookFindsNothing(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    if (parent == nullptr || !w.isHidden() || !parent->isVisible() || QWidget::mouseGrabber() != nullptr)
        return false;
    const QWidget* window = w.window();
    // Qt does not look when the pointer is in another window.
    if (!window->underMouse())
        return false;
    const QRect area(w.mapTo(window, QPoint(0, 0)), w.size());
    return !area.contains(window->mapFromGlobal(pointer()));
}

} // namespace

void setWidgetVisible(QWidget& widget, bool visible) {
    if (!visible || gHolding || !lookFindsNothing(widget)) {
        widget.setVisible(visible);
        return;
    }
    holder().grabMouse();
    gHolding = true;
    widget.setVisible(true);
    release();
}

void handlerRuns() {
    release();
}

} // namespace mb
