#pragma once

class QWidget;

namespace mb {

// Shows or hides the widget of a control in its container.
//
// When a widget shows in a window that has the mouse pointer in it, Qt asks
// the display where the pointer is (a round trip) and walks the window's
// widgets, every sibling of the new one included, for the one under the
// pointer, so that the widget that came under it hears the pointer enter.
// A script that shows each of many controls on a form on screen would pay
// for all the others at each one. Here the pointer's place is asked once
// per turn of the event loop; a widget that does not cover that place has
// nothing to hear, and Qt is kept from looking for it: Qt does not look
// while a widget holds the mouse, and a widget without a window holds it
// for the moment of the show, which grabs nothing on the display. A widget
// that covers the place shows as Qt shows it. (This relies on Qt 6.4's
// QApplicationPrivate::sendSyntheticEnterLeave returning when
// QWidget::mouseGrabber() is another widget, and on QWidget::grabMouse()
// grabbing the display only through the widget's window.)
void setWidgetVisible(QWidget& widget, bool visible);

// A script's handler is about to run: if a widget is showing meanwhile
// (the handler runs from one of its events), Qt looks as it would, since
// the handler may let the event loop hand on mouse events.
void handlerRuns();

} // namespace mb
