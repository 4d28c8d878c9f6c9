#pragma once

#include <QString>
#include <QStringView>

namespace mb {

// Case and comparison of texts by the rules of the system locale (as the
// process started with; plain Unicode rules in the C locale). CompareText,
// string lists and the case functions use these.

// Negative, 0 or positive. Texts that differ only in case are equal; others
// are ordered by the locale's collation without regard to case, and texts
// that the collation finds equal by their case-folded code units, so that
// equality and order always agree.
int compareText(QStringView a, QStringView b);
QString upperText(const QString& text);
QString lowerText(const QString& text);

} // namespace mb
