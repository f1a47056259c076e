// Packed DOS date-time stamps of local time.
#include "platform/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace trelmox {
namespace {

// Checks DosStampOfLocalTime against stamps built separately by this helper, which packs years
// since 1980, month, day, hour, minute and half seconds into 32 bits. The fields are shifted as
// unsigned because 2050 gives 70 << 25, which sets bit 31 and makes the final stamp negative.
constexpr std::int32_t Stamp(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(month) << 21) |
      (static_cast<std::uint32_t>(day) << 16) | (static_cast<std::uint32_t>(hour) << 11) |
      (static_cast<std::uint32_t>(minute) << 5) | static_cast<std::uint32_t>(second / 2));
}

TEST(DosTimeTest, PacksTheLocalTime) {
  struct Case {
    const char* zone;
    std::int64_t epoch;
    std::int32_t stamp;
  } cases[] = {
      {"UTC", 315532800, Stamp(1980, 1, 1, 0, 0, 0)},
      {"UTC", 1735732800, Stamp(2025, 1, 1, 12, 0, 0)},
      {"UTC", 1735735497, Stamp(2025, 1, 1, 12, 44, 56)},  // odd seconds round down
      {"UTC", 951825600, Stamp(2000, 2, 29, 12, 0, 0)},
      {"UTC", 2524608000, Stamp(2050, 1, 1, 0, 0, 0)},  // the top bit of the date
      {"UTC", 0, Stamp(1980, 1, 1, 0, 0, 0)},           // before 1980: its first moment
      {"CET-1", 1735732800, Stamp(2025, 1, 1, 13, 0, 0)},
  };
  // TZ belongs to the whole process, so each case sets its own zone first. CET-1 lies one hour
  // east of UTC, which turns 12:00 into 13:00.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.epoch));
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(DosStampOfLocalTime(c.epoch), c.stamp);
  }
}

TEST(DosTimeTest, EqualStampsForTimesInOneTwoSecondStep) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // Seconds 0 and 1 both halve to 0, while second 2 gives 1.
  EXPECT_EQ(DosStampOfLocalTime(1735732800), DosStampOfLocalTime(1735732801));
  EXPECT_NE(DosStampOfLocalTime(1735732801), DosStampOfLocalTime(1735732802));
}

}  // namespace
}  // namespace trelmox
