// The packed DOS date-time stamp: date in the high 16 bits (years since 1980, month, day), time
// in the low 16 (hours, minutes, seconds / 2), taken from local time.
#ifndef TRELMOX_PLATFORM_DOS_TIME_H_
#define TRELMOX_PLATFORM_DOS_TIME_H_

#include <cstdint>

namespace trelmox {

// The stamp of a point in time given as seconds since the epoch, in the local time zone.
std::int32_t DosStampOfLocalTime(std::int64_t epochSeconds);

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_DOS_TIME_H_
