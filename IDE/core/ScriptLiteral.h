#pragma once

#include <QString>

namespace mb {

// A value as the inside of a PascalScript string literal: every "'" doubled,
// so that the value stays one literal whatever it holds.
inline QString pascalStringContent(QString value) {
    return value.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace mb
