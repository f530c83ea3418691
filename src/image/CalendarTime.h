#pragma once

#include <cstdint>

// Seconds since the epoch of a calendar time in UTC, fields out of their range carried over as
// timegm does (without its calls into the time zone machinery, which the readers of directory
// records would pay for once per file).
inline std::int64_t SecondsOf(std::int64_t year, std::int64_t month0, std::int64_t day,
                              std::int64_t hour, std::int64_t minute, std::int64_t second) {
    year += month0 >= 0 ? month0 / 12 : -((11 - month0) / 12);
    month0 = ((month0 % 12) + 12) % 12;
    // Days from 1970-01-01 to the first of the month (the civil calendar from March on).
    const std::int64_t y = month0 < 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month0 + 10) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468 + (day - 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}
