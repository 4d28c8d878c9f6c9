#pragma once

#include "shared/locale/DateTimeText.h"

// A date-time value from its parts (days since 1899-12-30 plus the time of day).
inline double dateValue(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
    return *mb::encodeDate(y, m, d) + *mb::encodeTime(hh, mm, ss, ms);
}
