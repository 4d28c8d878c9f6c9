#include "engine/builtins/LocaleText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace mb {

namespace {

const QLocale& systemLocale() {
    static const QLocale locale = QLocale::system();
    return locale;
}

const QCollator& caseInsensitiveCollator() {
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

namespace {

// The case-folded comparison of two texts, -1, 0 or 1, as QStringView's
// case-insensitive compare gives it. Equal code units are skipped four at a
// time; a difference between two ASCII characters is decided by lower-casing
// them (which is what folding does to them), anything else by the library's
// compare from the character where the texts first differ.
int foldedCompare(QStringView a, QStringView b) {
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (;;) {
        while (i + 4 <= n && std::memcmp(x + i, y + i, 4 * sizeof(char16_t)) == 0)
            i += 4;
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
    return sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

bool cLocale() {
    static const bool c = systemLocale().language() == QLocale::C;
    return c;
}

} // namespace

int compareText(QStringView a, QStringView b) {
    const int folded = foldedCompare(a, b);
    if (folded == 0)
        return 0;
    if (cLocale())
        return sign(folded);
    const int collated = caseInsensitiveCollator().compare(a, b);
    return collated != 0 ? sign(collated) : sign(folded);
}

QString upperText(const QString& text) {
    return systemLocale().toUpper(text);
}

QString lowerText(const QString& text) {
    return systemLocale().toLower(text);
}

} // namespace mb
