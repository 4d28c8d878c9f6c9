#include "runner/common/DateTime.h"

#include <cmath>
#include <cstdlib>

namespace mb {

namespace {

constexpr qint64 kDayZero = 2415019; // Julian day number of 1899-12-30
constexpr double kMsPerDay = 86400000.0;

TDateTime combine(qint64 day, double msOfDay) {
    const double fraction = msOfDay / kMsPerDay;
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

} // namespace

TDateTime EncodeDateTime(const QDate& date, const QTime& time) {
    return combine(date.toJulianDay() - kDayZero, time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // Outside 0001-01-01 .. 9999-12-31 a value names no date; it reads as day zero.
    if (!std::isfinite(value) || value <= -693594.0 || value >= 2958466.0)
        value = 0;
    const auto ms = static_cast<qint64>(std::llround(value * kMsPerDay));
    const qint64 day = ms / static_cast<qint64>(kMsPerDay);
    const qint64 msOfDay = std::llabs(ms) % static_cast<qint64>(kMsPerDay);
    return {QDate::fromJulianDay(day + kDayZero), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay))};
}

TDateTime NowDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    return EncodeDateTime(now.date(), now.time());
}

TDateTime FileTimeToLocalDateTime(const platform::FileTime& fileTime) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(fileTime.seconds, Qt::UTC).toLocalTime();
    const double ms = local.time().msecsSinceStartOfDay() + fileTime.nanoseconds / 1e6;
    return combine(local.date().toJulianDay() - kDayZero, ms);
}

} // namespace mb
