// The date and time text of a file's last write as the pair header and the totals show it: the
// local short date and long time of the C library's LC_TIME locale.
#ifndef TRELMOX_PLATFORM_LOCAL_TIME_H_
#define TRELMOX_PLATFORM_LOCAL_TIME_H_

#include <cstdint>
#include <string>

namespace trelmox {

// "%x %X" of the local time of the instant, or the date alone when the local time is exactly
// midnight; empty when the instant is unknown (negative). The locale is the caller's: the front
// end selects LC_TIME once at start-up, the core never does.
std::string LocalDateTimeText(std::int64_t epochSeconds);

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_LOCAL_TIME_H_
