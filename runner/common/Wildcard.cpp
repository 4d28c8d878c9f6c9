#include "runner/common/Wildcard.h"

#include <QList>

namespace mb {

bool MatchesWildcard(const QString& name, const QString& pattern, bool caseSensitive) {
    // Code points, so that "?" takes a character outside the basic plane whole.
    QList<uint> n = name.toUcs4();
    QList<uint> p = pattern.toUcs4();
    if (!caseSensitive) {
        for (uint& c : n)
            c = QChar::toCaseFolded(c);
        for (uint& c : p)
            c = QChar::toCaseFolded(c);
    }
    qsizetype i = 0, j = 0;
    qsizetype starP = -1, starN = 0;
    // Greedy with one back-track point: linear in practice, never exponential.
    while (i < n.size()) {
        if (j < p.size() && p[j] == u'*') {
            starP = j++;
            starN = i;
        } else if (j < p.size() && (p[j] == u'?' || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (starP >= 0) {
            j = starP + 1;
            i = ++starN;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == u'*')
        ++j;
    return j == p.size();
}

bool HasWildcards(const QString& pattern) {
    return pattern.contains(u'*') || pattern.contains(u'?');
}

} // namespace mb
