#pragma once

#include <QDate>

namespace mb {

// Dates of the calendar controls as scripts see them: day counts from
// 1899-12-30 (the time of day is dropped). The controls show the years 100
// to 9999; another date raises the date conversion error.
QDate calendarDate(double dateTime);
double scriptDate(QDate date);
QDate firstCalendarDate();
QDate lastCalendarDate();

} // namespace mb
