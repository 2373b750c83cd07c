#include "sheet/timestamp.h"

#include <gtest/gtest.h>

#include <string>

namespace vormaline {
namespace {

struct StampCase {
  LocalTime time;
  std::string expected;
};

TEST(TimeStampTextTest, Table) {
  const StampCase cases[] = {
      {{2024, 3, 5, 8, 7},
       "2024\xC4\xEA"
       "3\xD4\xC2"
       "5\xC8\xD5 8\xB5\xE3"
       "7\xB7\xD6"},
      {{2024, 12, 31, 23, 59},
       "2024\xC4\xEA"
       "12\xD4\xC2"
       "31\xC8\xD5 23\xB5\xE3"
       "59\xB7\xD6"},
      {{2025, 1, 1, 0, 5},
       "2025\xC4\xEA"
       "1\xD4\xC2"
       "1\xC8\xD5 0\xB5\xE3"
       "5\xB7\xD6"},
      {{2026, 10, 10, 10, 0},
       "2026\xC4\xEA"
       "10\xD4\xC2"
       "10\xC8\xD5 10\xB5\xE3"
       "0\xB7\xD6"},
  };
  for (const StampCase& c : cases) {
    EXPECT_EQ(TimeStampText(c.time), c.expected);
  }
}

}  // namespace
}  // namespace vormaline
