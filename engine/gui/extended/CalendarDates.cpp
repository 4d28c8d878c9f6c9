/*
 * Converts between script date values and QDate, limited to the years 100 to 9999 that the
 * calendar controls show.
 */
#include "engine/gui/extended/CalendarDates.h"

#include "engine/values/ScriptError.h"
#include "shared/locale/DateTimeText.h"

#include <cmath>

namespace mb {

QDate firstCalendarDate() {
    return QDate(100, 1, 1);
}

QDate lastCalendarDate() {
    return QDate(9999, 12, 31);
}

QDate calendarDate(double dateTime) {
    if (isDateInRange(dateTime)) {
        const DateParts d = decodeDate(dateTime);
        const QDate date(d.year, d.month, d.day);
        if (date.isValid() && date >= firstCalendarDate() && date <= lastCalendarDate())
            return date;
    }
    // Reached for anything outside those years or not a valid date; 17 significant digits report
    // the double exactly.
    raiseError(ErrorKind::InvalidDate, QString::number(dateTime, 'g', 17));
}

double scriptDate(QDate date) {
    // A date that encodeDate rejects gives 0.
    return encodeDate(date.year(), date.month(), date.day()).value_or(0);
}

} // namespace mb
