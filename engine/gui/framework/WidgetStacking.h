#pragma once

#include <vector>

class QWidget;

namespace mb {

// Stacks the widgets, all children of the container, in their order (the
// last in front) and in front of the container's other widgets. When one of
// them alone is out of its place, it alone moves: a parent of many children
// pays for the child that moved, not for all of them.
void stackInOrder(QWidget& container, const std::vector<QWidget*>& wanted);

} // namespace mb
