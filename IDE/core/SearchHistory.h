#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// The search and replace histories: at most ten texts, most recent first,
// stored as one text joined by CR LF.
constexpr int kSearchHistoryLength = 10;

// A text chosen with OK goes to the top of its list; an entry equal to it
// ignoring case goes (the new spelling wins). An empty text changes nothing.
void rememberSearchText(QStringList& history, const QString& text);

// The first ten entries joined by CR LF.
QString joinSearchHistory(const QStringList& history);
// The entries of a stored history.
QStringList splitSearchHistory(const QString& stored);

} // namespace mb
