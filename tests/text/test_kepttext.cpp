// A box's text kept beside the bytes it was read from.

#include "text/kepttext.h"

#include <gtest/gtest.h>

#include <string>

namespace vormaline {
namespace {

using namespace std::string_literals;

// Bytes a file may hold that writing what they show would not give back.
struct Odd {
  const char* name;
  std::string bytes;
  std::u16string shown;
};

const Odd kOdd[] = {
    {"EuroOfEarlierBuilds", "\xA2\xE3", u"\u20AC"},
    {"OldVerticalComma", "\x84\x31\x82\x36", u"\uFE10"},
    {"OldLastVerticalForm", "\x84\x31\x83\x35", u"\uFE19"},
    {"OldIdeograph", "\x82\x35\x90\x37", u"\u9FB4"},
    {"OldLastIdeograph", "\x82\x35\x91\x34", u"\u9FBB"},
    {"StrayFF",
     "a\xFF"
     "b",
     u"a\uFFFD"
     "b"},
    {"LeadAtEnd", "ab\xD7", u"ab\uFFFD"},
    {"LeadBeforeDigitCutOff", "ab\x81\x30x",
     u"ab\uFFFD"
     "0x"},
    {"UnassignedFourByteForm", "\x84\x31\xA5\x30",
     u"\uFFFD"
     "1\uFFFD"
     "0"},
    {"BeyondLastCodePoint", "\xE3\x32\x9A\x36",
     u"\uFFFD"
     "2\uFFFD"
     "6"},
    {"LeadBeforeDelete", "\xD7\x7F", u"\uFFFD\x7F"},
};

class KeptOdd : public ::testing::TestWithParam<Odd> {};

TEST_P(KeptOdd, ShowsTheCharactersAndGivesBackTheBytes) {
  const Odd& c = GetParam();
  KeptText kept;
  EXPECT_EQ(kept.Show(c.bytes), c.shown);
  EXPECT_EQ(kept.Bytes(c.shown), c.bytes);
  // Among other lines, and moved by a line added in front.
  const std::string lines = "x\r\n" + c.bytes + "\r\n\xD7\xDA";
  const std::u16string shown = u"x\n" + c.shown + u"\n\u5B97";
  EXPECT_EQ(kept.Show(lines), shown);
  EXPECT_EQ(kept.Bytes(shown), lines);
  EXPECT_EQ(kept.Bytes(u"new\n" + shown), "new\r\n" + lines);
}

INSTANTIATE_TEST_SUITE_P(Text, KeptOdd, ::testing::ValuesIn(kOdd),
                         [](const ::testing::TestParamInfo<Odd>& info) { return info.param.name; });

TEST(KeptTextTest, ChangedLineIsWrittenAfresh) {
  KeptText kept;
  const std::u16string shown = kept.Show("\xA2\xE3\r\nb\xFF\r\nc");
  ASSERT_EQ(shown, u"\u20AC\nb\uFFFD\nc");
  // The first line typed over, the second kept, a third added.
  EXPECT_EQ(kept.Bytes(u"\u20AC1\nb\uFFFD\nc\n\uE78D"),
            "\x80"
            "1\r\nb\xFF\r\nc\r\n\xA6\xD9");
}

TEST(KeptTextTest, SameShownTextKeepsTheBytesOfItsPlace) {
  // Both lines show U+FFFD; each keeps its own bytes where it stands.
  KeptText kept;
  const std::string bytes = "\xFF\r\n\x84\x31\xA4\x37";
  const std::u16string shown = kept.Show(bytes);
  ASSERT_EQ(shown, u"\uFFFD\n\uFFFD");
  EXPECT_EQ(kept.Bytes(shown), bytes);
}

TEST(KeptTextTest, AppendedTextIsKeptToo) {
  KeptText kept;
  EXPECT_EQ(kept.Show("head\r\n"), u"head\n");
  EXPECT_EQ(kept.Append("1\xA1\xA2\xA2\xE3\r\n"), u"1\u3001\u20AC\n");
  EXPECT_EQ(kept.Bytes(u"head\n1\u3001\u20AC\n"), "head\r\n1\xA1\xA2\xA2\xE3\r\n");
  // Show forgets what was kept before.
  kept.Show("x");
  EXPECT_EQ(kept.Bytes(u"1\u3001\u20AC"), "1\xA1\xA2\x80");
}

TEST(KeptTextTest, FreshTextTakesCrLfAndPastedCrLf) {
  EXPECT_EQ(TextBytes(u"a\nb\r\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(ShownText("a\r\nb\rc\n"), u"a\nb\rc\n");
  KeptText kept;
  EXPECT_EQ(kept.Bytes(u"\u20AC\U0001F600"), "\x80\x94\x39\xFC\x36");
}

}  // namespace
}  // namespace vormaline
