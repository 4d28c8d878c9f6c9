#include "runner/window/WindowSize.h"

#include "shared/platform/DataPaths.h"

#include <QSettings>
#include <QWidget>

namespace mb {

namespace {

QString settingsFile() {
    return configDir() + QStringLiteral("/MallowbrineEx.ini");
}

} // namespace

void restoreWindowSize(QWidget& window) {
    QSettings ini(settingsFile(), QSettings::IniFormat);
    ini.beginGroup(window.objectName());
    bool okW = false, okH = false;
    const int w = ini.value(QStringLiteral("Width")).toInt(&okW);
    const int h = ini.value(QStringLiteral("Height")).toInt(&okH);
    if (okW && okH && w > 0 && h > 0)
        window.resize(w, h);
}

void saveWindowSize(const QWidget& window) {
    if (!ensurePrivateDir(configDir()))
        return;
    QSettings ini(settingsFile(), QSettings::IniFormat);
    ini.beginGroup(window.objectName());
    ini.setValue(QStringLiteral("Width"), window.width());
    ini.setValue(QStringLiteral("Height"), window.height());
}

} // namespace mb
