#pragma once

#include <QString>

namespace mb {

// A value as the inside of a PascalScript string literal ('...'): every "'"
// doubled, and every control character but the tab (which would end the
// literal unfinished) written as its code between two pieces of the literal
// ('a'#13'b'), so that the value stays one literal whatever it holds.
inline QString pascalStringContent(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    for (const QChar c : value) {
        if (c == QLatin1Char('\''))
            out += QStringLiteral("''");
        else if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            out += QStringLiteral("'#%1'").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

} // namespace mb
