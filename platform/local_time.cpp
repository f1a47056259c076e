// Local date and time texts.
#include "platform/local_time.h"

#include <ctime>

namespace trelmox {

std::string LocalDateTimeText(std::int64_t epochSeconds) {
  if (epochSeconds < 0) return std::string();
  std::time_t instant = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return std::string();
  char date[128];
  char time[128];
  // strftime gives 0 when the text is empty or does not fit, and the buffer may then hold
  // anything, so it is ended by hand.
  if (std::strftime(date, sizeof date, "%x", &local) == 0) date[0] = '\0';
  std::string text = date;
  // Returning before the blank is added keeps a date alone free of a trailing blank.
  if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0) return text;
  if (std::strftime(time, sizeof time, "%X", &local) == 0) time[0] = '\0';
  text += ' ';
  text += time;
  return text;
}

}  // namespace trelmox
