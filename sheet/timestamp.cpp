#include "sheet/timestamp.h"

namespace vormaline {

std::string TimeStampText(const LocalTime& time) {
  std::string text;
  text.reserve(23);
  text += std::to_string(time.year);
  text += "\xC4\xEA";  // 年
  text += std::to_string(time.month);
  text += "\xD4\xC2";  // 月
  text += std::to_string(time.day);
  text += "\xC8\xD5 ";  // 日 and its blank
  text += std::to_string(time.hour);
  text += "\xB5\xE3";  // 点
  text += std::to_string(time.minute);
  text += "\xB7\xD6";  // 分
  return text;
}

}  // namespace vormaline
