// Packed DOS date-time stamps.
#include "platform/dos_time.h"

#include <ctime>

namespace trelmox {

std::int32_t DosStampOfLocalTime(std::int64_t epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return -1;
  int year = local.tm_year + 1900 - 1980;
  // The form holds the years 1980 to 2107; earlier and later times clamp to its ends.
  if (year < 0) return (1 << 21) | (1 << 16);
  if (year > 127) year = 127;
  std::uint32_t date = (static_cast<std::uint32_t>(year) << 9) |
                       (static_cast<std::uint32_t>(local.tm_mon + 1) << 5) |
                       static_cast<std::uint32_t>(local.tm_mday);
  std::uint32_t time = (static_cast<std::uint32_t>(local.tm_hour) << 11) |
                       (static_cast<std::uint32_t>(local.tm_min) << 5) |
                       static_cast<std::uint32_t>(local.tm_sec / 2);
  return static_cast<std::int32_t>((date << 16) | time);
}

}  // namespace trelmox
