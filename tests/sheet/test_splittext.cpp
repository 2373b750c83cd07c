#include "sheet/splittext.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vormaline {
namespace {

using Members = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string text;
  std::string separator;
  std::optional<int> maximum;
  Members expected;
};

// 東 is 0x96 0x7C in GBK: its second byte is "|".
const std::string kDong = "\x96|";

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, Members) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitText(c.text, c.separator, c.maximum), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(
        SplitCase{"Empty", "", "\r\n", {}, {}},
        SplitCase{"NoSeparator", "abc", "\r\n", {}, {"abc"}},
        SplitCase{"TwoMembers", "A\r\nB", "\r\n", {}, {"A", "B"}},
        SplitCase{"FinalSeparatorAddsNothing", "A\r\nB\r\n", "\r\n", {}, {"A", "B"}},
        SplitCase{"TwoFinalSeparators", "A\r\n\r\n", "\r\n", {}, {"A", ""}},
        SplitCase{"SeparatorAlone", "\r\n", "\r\n", {}, {""}},
        SplitCase{"AdjacentSeparators", "A\r\n\r\nB", "\r\n", {}, {"A", "", "B"}},
        SplitCase{"LeadingSeparator", "\r\nA", "\r\n", {}, {"", "A"}},
        SplitCase{"LoneCrAndLfStayInside", "A\rB\nC\n\r", "\r\n", {}, {"A\rB\nC\n\r"}},
        SplitCase{"CrLfAfterLoneCr", "A\r\r\nB", "\r\n", {}, {"A\r", "B"}},
        SplitCase{"BlanksKept", " A \r\n B", "\r\n", {}, {" A ", " B"}},
        SplitCase{"PipeFinal", "A|B|", "|", {}, {"A", "B"}},
        SplitCase{"PipeEmptyMiddle", "A||B", "|", {}, {"A", "", "B"}},
        SplitCase{"PipeAlone", "|", "|", {}, {""}},
        SplitCase{"TrailBytePipeNotCut", kDong + "|A", "|", {}, {kDong, "A"}},
        SplitCase{"TrailBytePipeAlone", kDong, "|", {}, {kDong}},
        SplitCase{"TrailBytePipesInRow",
                  kDong + kDong + "|" + kDong + "|",
                  "|",
                  {},
                  {kDong + kDong, kDong}},
        // A lead byte takes the next byte whatever it is, so CR here belongs to it.
        SplitCase{"LeadByteSwallowsCr", "A\x81\r\nB", "\r\n", {}, {"A\x81\r\nB"}},
        SplitCase{"EvenHighRunBeforeSeparator", "\x81\x82\r\nB", "\r\n", {}, {"\x81\x82", "B"}},
        SplitCase{"LeadByteLast", "A|\x81", "|", {}, {"A", "\x81"}},
        SplitCase{"LeadByteLastBeforeNothing", "\x81", "|", {}, {"\x81"}},
        SplitCase{"HighSeparator",
                  "A\xA1\xA2"
                  "B\xA1\xA1\xA2",
                  "\xA1\xA2",
                  {},
                  {"A", "B\xA1\xA1\xA2"}},
        SplitCase{"EmptySeparator", "A|B", "", {}, {"A|B"}},
        SplitCase{"MaximumNegative", "A|B", "|", -3, {}},
        SplitCase{"MaximumZero", "A|B", "|", 0, {}},
        SplitCase{"MaximumZeroEmptySeparator", "A", "", 0, {}},
        SplitCase{"MaximumDropsRest", "A|B|C", "|", 2, {"A", "B"}},
        SplitCase{"MaximumReachedByLastMember", "A|B", "|", 2, {"A", "B"}},
        SplitCase{"MaximumAboveCount", "A|B", "|", 5, {"A", "B"}},
        SplitCase{"MaximumOneDropsRest", "|A", "|", 1, {""}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Joining members with "|" after each and splitting gives them back, for
// members without "|" that do not end in a lone lead byte.
TEST(SplitTextTest, JoinThenSplitRoundTrips) {
  std::mt19937 random(20241212);
  const std::vector<std::string> alphabet = {"a", "Z",  " ",   "\r",       "\n",       "\r\n",
                                             "=", "\"", kDong, "\xD6\xD0", "\xA1\xA2", "\x81\x40"};
  for (int round = 0; round < 2000; ++round) {
    Members members(random() % 6);
    for (std::string& member : members) {
      const int length = static_cast<int>(random() % 5);
      for (int i = 0; i < length; ++i) member += alphabet[random() % alphabet.size()];
    }
    std::string joined;
    for (const std::string& member : members) joined += member + "|";
    ASSERT_EQ(SplitText(joined, "|"), members) << "joined: " << joined;
  }
}

}  // namespace
}  // namespace vormaline
