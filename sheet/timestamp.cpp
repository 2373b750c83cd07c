#include "sheet/timestamp.h"

#include <ctime>

namespace vormaline {

std::string TimeStampText(int year, int month, int day, int hour, int minute) {
  std::string text;
  text.reserve(23);
  text += std::to_string(year);
  text += "\xC4\xEA";  // 年
  text += std::to_string(month);
  text += "\xD4\xC2";  // 月
  text += std::to_string(day);
  text += "\xC8\xD5 ";  // 日 and its blank
  text += std::to_string(hour);
  text += "\xB5\xE3";  // 点
  text += std::to_string(minute);
  text += "\xB7\xD6";  // 分
  return text;
}

std::string TimeStampText(const LocalTime& t) {
  return TimeStampText(t.year, t.month, t.day, t.hour, t.minute);
}

LocalTime ReadLocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string CurrentTimeStampText() { return TimeStampText(ReadLocalClock()); }

}  // namespace vormaline
