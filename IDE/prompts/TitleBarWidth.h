#pragma once

#include <QString>

namespace mb {

// How wide a window must be for the window manager's title bar to show the
// title whole: the title in the (bold) title font, and room for the window's
// icon and buttons. A small box narrower than that has its title cut.
int titleBarWidth(const QString& title);

} // namespace mb
