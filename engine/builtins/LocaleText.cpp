#include "engine/builtins/LocaleText.h"

#include <QCollator>
#include <QLocale>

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

int compareText(QStringView a, QStringView b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded == 0)
        return 0;
    if (systemLocale().language() == QLocale::C)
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
