/*
 * Implements the locale-bound parts of text comparison and case mapping. It holds the fallback of
 * the folded comparison once a non-ASCII unit turns up, and the one-time decision whether the
 * locale collates. It also holds the collator comparison and the upper- and lower-casing by the
 * system locale. The locale is captured on first use.
 */
#include "engine/builtins/LocaleText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace mb {

namespace {

// A static local is initialized once, so later changes to the system locale are not seen.
const QLocale& systemLocale() {
    static const QLocale locale = QLocale::system();
    return locale;
}

const QCollator& caseInsensitiveCollator() {
    // Each thread builds its own case-insensitive collator on first use.
    thread_local const QCollator collator = [] {
        QCollator c(systemLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

namespace localetext {

// Equal units are skipped, and ASCII units are folded here. For example, "Ab" against "aC" folds
// to 'a' = 'a', then 'b' < 'c', giving -1.
int foldedCompareFrom(QStringView a, QStringView b, qsizetype i) {
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    for (;;) {
        while (i < n && x[i] == y[i])
            ++i;
        if (i == n)
            break;
        const char16_t c = x[i];
        const char16_t d = y[i];
        if ((c | d) >= 0x80) {
            // The whole character: a pair whose first halves agreed.
            if (i > 0 && QChar::isHighSurrogate(x[i - 1]))
                --i;
            return sign(a.mid(i).compare(b.mid(i), Qt::CaseInsensitive));
        }
        const char16_t lc = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        const char16_t ld = d >= u'A' && d <= u'Z' ? char16_t(d + 32) : d;
        if (lc != ld)
            return lc < ld ? -1 : 1;
        ++i;
    }
    // All shared units are equal, so the shorter text orders first.
    return sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

bool decideCollates() {
    // Racing first calls store the same value, so relaxed ordering is enough.
    const bool collates = systemLocale().language() != QLocale::C;
    gCollates.store(collates ? 1 : 0, std::memory_order_relaxed);
    return collates;
}

int collatedCompare(QStringView a, QStringView b, int folded) {
    const int collated = caseInsensitiveCollator().compare(a, b);
    // When the collation calls two texts equal that differ once folded, the folded order decides,
    // so only folded-equal texts compare as 0.
    return collated != 0 ? sign(collated) : folded;
}

} // namespace localetext

QString upperText(const QString& text) {
    return systemLocale().toUpper(text);
}

QString lowerText(const QString& text) {
    return systemLocale().toLower(text);
}

} // namespace mb
