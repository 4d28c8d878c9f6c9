#include "runner/common/Wildcard.h"

#include <QList>

namespace mb {

namespace {

// Code points, so that "?" takes a character outside the basic plane whole. A
// surrogate that is no half of a pair (one that stands for a byte of a name
// that is not UTF-8) is a code point of its own: two different ones never
// match each other, as they would once both were made U+FFFD.
QList<char32_t> codePoints(const QString& text, bool caseSensitive) {
    QList<char32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append(caseSensitive ? c : QChar::toCaseFolded(c));
    }
    return out;
}

} // namespace

bool MatchesWildcard(const QString& name, const QString& pattern, bool caseSensitive) {
    const QList<char32_t> n = codePoints(name, caseSensitive);
    const QList<char32_t> p = codePoints(pattern, caseSensitive);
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
