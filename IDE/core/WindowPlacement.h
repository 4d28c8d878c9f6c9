#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace mb {

// The main window's size on a first start, or when the settings hold none.
inline constexpr QSize kDesignedWindowSize(1000, 700);

// The rectangles are a window's inside; frame is what the window manager puts
// around it (its title bar), which has to fit on the screen too.

// The size centred on the screen area, shrunk to fit it first.
QRect centredOn(const QSize& size, const QRect& screen, const QMargins& frame = {});

// Where a saved window rectangle goes on the screens there are now (their
// available areas). A rectangle that lies within one screen stays; any other
// goes onto the screen it overlaps most, or the nearest one when it overlaps
// none, shrunk to that screen's size and moved just far enough to be whole on
// it. Without screens the rectangle stays as it is.
QRect fitOnScreens(const QRect& saved, const QList<QRect>& screens, const QMargins& frame = {});

} // namespace mb
