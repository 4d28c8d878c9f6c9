#pragma once

class QWidget;

namespace mb {

// Events that Qt posts to the widgets of controls, handed on early.
//
// Qt posts a polish request to every widget it makes and an update of its
// area to every widget that shows in a window (and to the widgets inside
// it), and keeps them until the event loop runs. Destroying a Qt object
// that has an event waiting, and posting an event that Qt merges with one
// waiting (a layout request to a parent), look through all the events that
// wait: a script that makes, shows and frees each of many controls in one
// go would pay for all the others at each one. So the controls' widgets
// hand theirs on a few at a time: the events are taken out of the queue,
// the widget is polished, and when the event loop runs the areas of the
// widgets that showed are marked for painting in their parents, which is
// what the events would have done. (This relies on Qt 6.4 posting
// QEvent::PolishRequest from QWidget's constructor and QEvent::UpdateLater
// when a widget without a window of its own shows; an event Qt posted
// besides would only wait, as it did.)
namespace WaitingWidgetEvents {

// A control's widget was made (with the widgets inside it).
void made(QWidget& widget);
// The widget showed in a window.
void shown(QWidget& widget);
// The widget is about to be destroyed.
void goes(QWidget& widget);

} // namespace WaitingWidgetEvents

} // namespace mb
