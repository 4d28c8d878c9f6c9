#pragma once

class QWidget;

namespace mb {

// The window's size, kept in MallowbrineEx.ini in the settings folder under a
// section named after the window's object name (only the size, not the place).
void restoreWindowSize(QWidget& window);
void saveWindowSize(const QWidget& window);

} // namespace mb
