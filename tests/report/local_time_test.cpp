// The date and time text of the pair header under the C locale in a fixed time zone.
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace trelmox {
namespace {

TEST(LocalTimeTest, DateAndTimeMidnightAndUnknown) {
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(LocalDateTimeText(3661), "01/01/70 01:01:01");
  EXPECT_EQ(LocalDateTimeText(86400), "01/02/70");  // exactly midnight: the date alone
  EXPECT_EQ(LocalDateTimeText(86401), "01/02/70 00:00:01");
  EXPECT_EQ(LocalDateTimeText(-1), "");
  setenv("TZ", "XYZ-2", 1);  // two hours east of UTC
  tzset();
  EXPECT_EQ(LocalDateTimeText(79200), "01/02/70");
}

}  // namespace
}  // namespace trelmox
