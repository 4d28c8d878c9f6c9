#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// The editor's list of recently used files, most recent first. Names are
// compared exactly: on Linux two names that differ in letter case are two files.
class RecentFiles {
public:
    static constexpr int kMaxEntries = 15;

    // Whether the name can be listed and stored: not empty, no line break.
    static bool storable(const QString& name);

    // Puts the name on top (moving it there when listed); the oldest entry
    // beyond the limit is dropped. An empty name, or one holding a line break
    // (which neither the list's file nor the settings can hold), does nothing.
    void add(const QString& name);
    void remove(const QString& name);
    int count() const { return static_cast<int>(entries_.size()); }
    // Entry 0 is the most recent; an index outside the list gives an empty text.
    QString at(int index) const;
    const QStringList& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    // The list's file holds one name per line, most recent first. A missing
    // file is an empty list.
    bool load(const QString& path, QString* error = nullptr);
    bool save(const QString& path, QString* error = nullptr) const;

private:
    QStringList entries_;
};

} // namespace mb
