#pragma once

#include <QIcon>
#include <QPixmap>

namespace mb {

// The window's pictures, drawn rather than shipped: one icon per log level
// (0 to 10) and the seven icons of the button and the status panel.
namespace RunIcons {

constexpr int kLevelCount = 11;
constexpr int kStatusCount = 7;

// The icon of a log level; a null icon outside 0..10.
QIcon levelIcon(int level);
// The icon of a StatusIcon index; a null icon outside 0..6.
QIcon statusIcon(int index);
// The program's logo for a toolbar whose background is the colour given: its
// lettering is darker or lighter so that it stays readable on it.
QPixmap logo(int height, const QColor& background);

} // namespace RunIcons

} // namespace mb
