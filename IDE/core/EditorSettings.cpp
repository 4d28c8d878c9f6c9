/*
 * Reads and writes the editor's settings in an ini file: the window's bounds and flags under Main,
 * and the recent files under MRUFiles as MRUFile1 up to MRUFile5.
 */
#include "IDE/core/EditorSettings.h"

#include "IDE/core/RecentFiles.h"
#include "shared/ini/IniFile.h"
#include "shared/platform/DataPaths.h"

namespace mb {

namespace {

const QString kMain = QStringLiteral("Main");
const QString kMru = QStringLiteral("MRUFiles");

QString mruKey(int number) {
    return QStringLiteral("MRUFile%1").arg(number);
}

} // namespace

EditorSettings EditorSettings::read(const IniFile& ini) {
    EditorSettings s;
    s.left = ini.readInteger(kMain, QStringLiteral("Left"), 0);
    s.top = ini.readInteger(kMain, QStringLiteral("Top"), 0);
    s.width = ini.readInteger(kMain, QStringLiteral("Width"), 0);
    s.height = ini.readInteger(kMain, QStringLiteral("Height"), 0);
    // Any non-zero number counts as true; ShowStatusbar defaults to 1, so a missing key leaves the
    // status bar shown.
    s.maximized = ini.readInteger(kMain, QStringLiteral("Maximized"), 0) != 0;
    s.showStatusbar = ini.readInteger(kMain, QStringLiteral("ShowStatusbar"), 1) != 0;
    // One entry is appended for every key, so recentFiles always holds kMruKeys entries.
    for (int n = 1; n <= kMruKeys; ++n)
        s.recentFiles << ini.readString(kMru, mruKey(n));
    return s;
}

void EditorSettings::write(IniFile& ini) const {
    ini.writeInteger(kMain, QStringLiteral("Left"), left);
    ini.writeInteger(kMain, QStringLiteral("Top"), top);
    ini.writeInteger(kMain, QStringLiteral("Width"), width);
    ini.writeInteger(kMain, QStringLiteral("Height"), height);
    ini.writeInteger(kMain, QStringLiteral("Maximized"), maximized ? 1 : 0);
    ini.writeInteger(kMain, QStringLiteral("ShowStatusbar"), showStatusbar ? 1 : 0);
    // A name an ini line cannot hold is left out rather than written broken,
    // and the names after it move up: the keys stay consecutive.
    QStringList files;
    // Names that RecentFiles::storable rejects are dropped before numbering, so later names take
    // their keys.
    for (const QString& file : recentFiles)
        if (RecentFiles::storable(file))
            files << file;
    // With three storable files, MRUFile1 to 3 are written and MRUFile4 and 5 are deleted, which
    // clears names left from an earlier, longer list; files after the fifth are not written.
    for (int n = 1; n <= kMruKeys; ++n) {
        if (n <= files.size())
            ini.writeString(kMru, mruKey(n), files.at(n - 1));
        else
            ini.deleteKey(kMru, mruKey(n));
    }
}

QString EditorSettings::filePath() {
    return configDir() + QStringLiteral("/MallowbrineEditor.ini");
}

} // namespace mb
