#include "IDE/prompts/TitleBarWidth.h"

#include <QApplication>
#include <QFontMetrics>

namespace mb {

// Measures the title in the application's title-bar font, made bold, and adds a fixed allowance
// for the window's icon and buttons.
int titleBarWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    constexpr int kIconAndButtons = 160;
    return QFontMetrics(font).horizontalAdvance(title) + kIconAndButtons;
}

} // namespace mb
