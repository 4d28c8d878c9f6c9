/*
 * Keeps the recent-files list in memory, most recent first, and reads and writes it as UTF-8 text
 * with one name per line. add and remove keep each name listed once. load drops blank and repeated
 * lines and stops at kMaxEntries.
 */
#include "IDE/core/RecentFiles.h"

#include "shared/platform/DataPaths.h"

#include <QFile>

namespace mb {

bool RecentFiles::storable(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

void RecentFiles::add(const QString& name) {
    // A name with a line break can be stored nowhere: not kept at all.
    if (!storable(name))
        return;
    // Removing the name first moves an already listed name to the top instead of listing it twice.
    remove(name);
    entries_.prepend(name);
    while (entries_.size() > kMaxEntries)
        entries_.removeLast();
}

void RecentFiles::remove(const QString& name) {
    entries_.removeAll(name);
}

QString RecentFiles::at(int index) const {
    if (index < 0 || index >= entries_.size())
        return {};
    return entries_.at(index);
}

bool RecentFiles::load(const QString& path, QString* error) {
    // The list is cleared first, so a missing or unreadable file leaves an empty list rather than
    // the old one.
    entries_.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || entries_.contains(line))
            continue;
        entries_.append(line);
        // The file is most recent first, so stopping at the limit keeps the newest fifteen.
        if (entries_.size() == kMaxEntries)
            break;
    }
    return true;
}

bool RecentFiles::save(const QString& path, QString* error) const {
    QByteArray bytes;
    for (const QString& name : entries_)
        if (storable(name))
            bytes += name.toUtf8() + '\n';
    return writePrivateFile(path, bytes, error);
}

} // namespace mb
