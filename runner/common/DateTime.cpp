#include "runner/common/DateTime.h"

#include "shared/locale/DateTimeText.h"

namespace mb {

namespace {

// Days plus a fraction of a day; before 1899-12-30 the fraction still counts forward from midnight.
TDateTime combine(const QDate& date, double msOfDay) {
    const double day = encodeDate(date.year(), date.month(), date.day()).value_or(0.0);
    const double fraction = msOfDay / 86400000.0;
    return day < 0 ? day - fraction : day + fraction;
}

} // namespace

TDateTime LocalDateTimeValue(const QDateTime& local) {
    return combine(local.date(), local.time().msecsSinceStartOfDay());
}

TDateTime NowDateTime() {
    return LocalDateTimeValue(QDateTime::currentDateTime());
}

TDateTime FileTimeToLocalDateTime(const platform::FileTime& fileTime) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(fileTime.seconds, Qt::UTC).toLocalTime();
    return combine(local.date(), local.time().msecsSinceStartOfDay() + fileTime.nanoseconds / 1e6);
}

} // namespace mb
