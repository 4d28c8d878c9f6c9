/*
 * Wraps a QCalendarWidget as a styled control. Its Date is the selected day, converted to and from
 * a script date number through the shared calendar-date helpers.
 */
#include "engine/gui/extended/TCalendar.h"

#include "engine/gui/extended/CalendarDates.h"

#include <QCalendarWidget>

namespace mb {

TCalendar::TCalendar() : TStyledControl(new QCalendarWidget) {
    // Selection is limited to the range the date helpers support, and the calendar starts on
    // today.
    calendar()->setDateRange(firstCalendarDate(), lastCalendarDate());
    calendar()->setSelectedDate(QDate::currentDate());
}

QCalendarWidget* TCalendar::calendar() const {
    return qobject_cast<QCalendarWidget*>(widget());
}

double TCalendar::Date() const {
    return calendar() != nullptr ? scriptDate(calendar()->selectedDate()) : 0;
}

void TCalendar::SetDate(double date) {
    const QDate d = calendarDate(date);
    if (calendar() != nullptr)
        calendar()->setSelectedDate(d);
}

} // namespace mb
