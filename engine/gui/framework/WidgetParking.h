#pragma once

class QWidget;

namespace mb {

// Where the widget of a control that left its parent waits: a hidden widget
// of the window the control was in. Taking a widget out of its window costs
// a walk through the window's whole focus chain; keeping it in the window
// costs nothing, so a script that takes each of many controls off a form
// pays the same per control however many the form holds. When the window
// goes, the widgets waiting in it leave it first and live on.
void parkWidget(QWidget& widget);
// The widget waits so.
bool isParked(const QWidget& widget);

} // namespace mb
