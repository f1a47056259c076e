// File date and time texts of the report.
#include "report/stamp_text.h"

#include <algorithm>
#include <ctime>

namespace trelmox {

std::string FileStampText(std::int32_t dosStamp) {
  auto date = static_cast<std::uint32_t>(dosStamp) >> 16;
  auto time = static_cast<std::uint32_t>(dosStamp) & 0xFFFF;
  std::tm tm{};
  tm.tm_year = static_cast<int>(date >> 9) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  tm.tm_mday = static_cast<int>(date & 31);
  tm.tm_hour = static_cast<int>(time >> 11);
  tm.tm_min = static_cast<int>((time >> 5) & 63);
  tm.tm_sec = static_cast<int>(time & 31) * 2;
  // A stamp that could not be read (0 or -1) must not reach strftime with fields out of range.
  tm.tm_mon = std::clamp(tm.tm_mon, 0, 11);
  tm.tm_mday = std::clamp(tm.tm_mday, 1, 31);
  tm.tm_hour = std::clamp(tm.tm_hour, 0, 23);
  tm.tm_min = std::clamp(tm.tm_min, 0, 59);
  tm.tm_sec = std::clamp(tm.tm_sec, 0, 59);
  tm.tm_isdst = -1;
  char text[128];
  const char* format = time == 0 ? "%x" : "%x %X";
  std::size_t n = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, n);
}

}  // namespace trelmox
