/*
 * Maintains the search and replace histories and converts them to and from their stored CR LF
 * text.
 */
#include "IDE/core/SearchHistory.h"

namespace mb {

void rememberSearchText(QStringList& history, const QString& text) {
    if (text.isEmpty())
        return;
    for (qsizetype i = 0; i < history.size(); ++i)
        if (QString::compare(history[i], text, Qt::CaseInsensitive) == 0) {
            history.removeAt(i);
            break;
        }
    history.prepend(text);
}

QString joinSearchHistory(const QStringList& history) {
    // Only the stored text is cut to ten entries; the list itself is not.
    return history.mid(0, kSearchHistoryLength).join(QStringLiteral("\r\n"));
}

QStringList splitSearchHistory(const QString& stored) {
    QStringList entries;
    // Splitting on LF and chopping a trailing CR reads both LF and CR LF text, and empty lines are
    // dropped.
    for (QString line : stored.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            entries << line;
    }
    return entries;
}

} // namespace mb
