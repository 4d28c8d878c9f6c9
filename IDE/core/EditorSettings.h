#pragma once

#include <QString>
#include <QStringList>

namespace mb {

class IniFile;

// What the editor keeps in MallowbrineEditor.ini: the window's normal
// rectangle and state, the status bar switch and the first five recent files.
struct EditorSettings {
    static constexpr int kMruKeys = 5;

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool showStatusbar = true;
    // recentFiles[0] is "MRUFile1"; an empty text stands for a key without a file.
    QStringList recentFiles;

    // Absent keys and non-numeric values give the defaults.
    static EditorSettings read(const IniFile& ini);
    // Writes every key. The recent files go under consecutive keys from
    // MRUFile1, empty names and names with line breaks left out; the keys
    // without a file are deleted.
    void write(IniFile& ini) const;
    // The window's bounds are applied only when both sizes are positive.
    bool hasBounds() const { return width > 0 && height > 0; }

    // ${XDG_CONFIG_HOME:-~/.config}/Mallowbrine/MallowbrineEditor.ini
    static QString filePath();
};

} // namespace mb
