#include "runner/window/WindowSize.h"

#include "shared/ini/IniFile.h"
#include "shared/platform/DataPaths.h"

#include <QWidget>

namespace mb {

namespace {

QString settingsFile() {
    return configDir() + QStringLiteral("/MallowbrineEx.ini");
}

} // namespace

void restoreWindowSize(QWidget& window) {
    IniFile ini;
    if (!ini.load(settingsFile()))
        return;
    const QString section = window.objectName();
    const int w = ini.readInteger(section, QStringLiteral("Width"), 0);
    const int h = ini.readInteger(section, QStringLiteral("Height"), 0);
    if (w > 0 && h > 0)
        window.resize(w, h);
}

void saveWindowSize(const QWidget& window) {
    // The size is a convenience: a settings folder that cannot be written
    // costs the next start its size, nothing more.
    if (!ensurePrivateDir(configDir()))
        return;
    IniFile ini;
    if (!ini.load(settingsFile()))
        return;
    ini.writeInteger(window.objectName(), QStringLiteral("Width"), window.width());
    ini.writeInteger(window.objectName(), QStringLiteral("Height"), window.height());
    ini.save(settingsFile());
}

} // namespace mb
