#include "sheet/splittext.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "text/gb18030.h"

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
        // A lead byte without a valid trail byte stands alone: CR LF splits.
        SplitCase{"LeadByteBeforeCrLf", "A\x81\r\nB", "\r\n", {}, {"A\x81", "B"}},
        SplitCase{"OddHighRunBeforeCrLf", "\xD7\xDA\xD7\r\nB", "\r\n", {}, {"\xD7\xDA\xD7", "B"}},
        // 0x80 (the euro sign) and 0xFF stand alone; a lead byte after them takes "|".
        SplitCase{"EuroBeforePipe", "\x80|B", "|", {}, {"\x80", "B"}},
        SplitCase{"FFBeforePipe", "\xD7\xDA\xFF|B", "|", {}, {"\xD7\xDA\xFF", "B"}},
        SplitCase{"LeadAfterEuroTakesPipe", "\x80\x81|B|", "|", {}, {"\x80\x81|B"}},
        SplitCase{"LeadBeforeFFStandsAlone", "\x81\xFF\x81|B|", "|", {}, {"\x81\xFF\x81|B"}},
        // A four-byte form's digits belong to it; an unfinished one's do not.
        SplitCase{"FourByteDigitNotCut",
                  "\x81\x30\x81\x30"
                  "0B",
                  "0",
                  {},
                  {"\x81\x30\x81\x30", "B"}},
        SplitCase{"UnfinishedFourByteDigitCuts", "\x81\x30x", "0", {}, {"\x81", "x"}},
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

// The splitter finds character starts by shortcuts (runs of high bytes counted
// eight at a time); it must cut exactly where a walk character by character
// finds the separator at a character start, wherever bytes that begin no
// character fall.
TEST(SplitTextTest, CutsWhereTheCharacterWalkFindsSeparators) {
  auto walk = [](std::string_view text, std::string_view separator) {
    Members members;
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    const unsigned char* member = p;
    while (p < end) {
      if (std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p))
              .starts_with(separator)) {
        members.emplace_back(reinterpret_cast<const char*>(member),
                             reinterpret_cast<const char*>(p));
        member = p += separator.size();
        continue;
      }
      p += gb18030::CharacterLength(p, end);
    }
    if (member < end)
      members.emplace_back(reinterpret_cast<const char*>(member),
                           reinterpret_cast<const char*>(end));
    return members;
  };
  const std::vector<std::string> pieces = {"a",
                                           "|",
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           "0",
                                           kDong,
                                           "\x80",
                                           "\xFF",
                                           "\x81",
                                           "\xD7",
                                           "\xD7\xDA",
                                           "\x81\x30\x81\x30",
                                           "\x81\x30",
                                           "\x84\x31\xA5\x30"};
  std::mt19937 random(16);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    for (const char* separator : {"|", "\r\n", "0", "\xA1\xA2"}) {
      ASSERT_EQ(SplitText(text, separator), walk(text, separator))
          << testing::PrintToString(text) << " by "
          << testing::PrintToString(std::string(separator));
    }
  }
}

}  // namespace
}  // namespace vormaline
