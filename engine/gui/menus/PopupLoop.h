#pragma once

#include <QPoint>
#include <QString>

class QMenu;

namespace mb {

// Shows a menu at a screen position and waits until it closes, as a modal
// window does (what names it when the modal policy answers Cancel at once).
// True when the menu was shown.
bool runPopup(QMenu& menu, QPoint at, const QString& what);

} // namespace mb
