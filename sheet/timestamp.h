#pragma once

#include <string>

namespace vormaline {

// One reading of the local clock, to the minute (the clock service reads it).
struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;

  bool operator==(const LocalTime&) const = default;
};

// "2024年3月5日 8点7分" in GBK: numbers without padding, one blank after 日.
std::string TimeStampText(const LocalTime& time);

}  // namespace vormaline
