#include "runner/clients/FileMask.h"

namespace mb {

namespace {

bool sameChar(QChar a, QChar b, bool caseSensitive) {
    return caseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

bool matchesFileMask(const QString& name, const QString& mask, bool caseSensitive) {
    if (mask.isEmpty() || mask == u"*" || mask == u"*.*")
        return true;
    // Greedy match with one back-track point for the last "*".
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() &&
            (mask[m] == u'?' || (mask[m] != u'*' && sameChar(mask[m], name[n], caseSensitive)))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace mb
