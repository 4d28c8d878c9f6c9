/*
 * Detects texts with non-ASCII cased letters and turns them into a regular expression that lists
 * both cases of each cased character.
 */
#include "IDE/core/SearchPattern.h"

#include <QList>
#include <QStringView>

namespace mb {

namespace {

bool hasTwoCases(char32_t c) {
    // Uses Qt's one-to-one case mapping, so a digit or a symbol, whose lower and upper forms are
    // the same, counts as having no case.
    return QChar::toLower(c) != QChar::toUpper(c);
}

} // namespace

bool needsCaseClasses(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (c >= 128 && hasTwoCases(c))
            return true;
    return false;
}

QString caseClassPattern(const QString& text) {
    static const QStringView special = u"\\^$.|?*+()[]{}/";
    QString pattern;
    for (char32_t c : text.toUcs4()) {
        // ASCII letters get a class too: "Ab" gives "[aA][bB]".
        if (hasTwoCases(c)) {
            const char32_t cases[] = {QChar::toLower(c), QChar::toUpper(c)};
            pattern += u'[' + QString::fromUcs4(cases, 2) + u']';
            continue;
        }
        // Only ASCII regular-expression metacharacters are escaped; every other character is taken
        // literally.
        if (c < 128 && special.contains(QChar(c)))
            pattern += u'\\';
        pattern += QString::fromUcs4(&c, 1);
    }
    return pattern;
}

} // namespace mb
