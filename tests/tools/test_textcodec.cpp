#include "tools/textcodec.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace vormaline::tools {
namespace {

TEST(TextCodecTest, TellsWellFormedUtf8) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "Team A 1:0\r\n", true},
      {"Chinese", "\xE5\xAE\x97\xE6\x97\xA8", true},  // 宗旨
      {"emoji", "Kim\xF0\x9F\x98\x80", true},         // Kim😀
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"GBK", "\xD7\xDA\xD6\xBC", false},  // 宗旨 in GBK
      {"GBK after a UTF-8 character", "\xE5\xAE\x97\xD7\xDA", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut off at the end", "abcdefgh\xE5\xAE", false},
      {"lone continuation after ASCII run", "abcdefghij\x80", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.name;
    EXPECT_EQ(Utf8ToGb18030(c.text).has_value(), c.utf8) << c.name;
  }
}

TEST(TextCodecTest, ConvertsBothWays) {
  // 宗旨 ═ 東 😀 € and ASCII: two-byte forms, a 0x7C trail byte, four-byte forms.
  const std::string utf8 =
      "a \xE5\xAE\x97\xE6\x97\xA8\xE2\x95\x90\xE6\x9D\xB1|\xF0\x9F\x98\x80\xE2\x82\xAC z";
  const std::string gb =
      "a \xD7\xDA\xD6\xBC\xA8T\x96|"
      "|\x94\x39\xFC\x36\xA2\xE3 z";
  EXPECT_EQ(Utf8ToGb18030(utf8), gb);
  EXPECT_EQ(Gb18030ToUtf8(gb), utf8);
  EXPECT_EQ(Utf8ToGb18030(utf8), gb);  // again, from the table of characters seen
}

TEST(TextCodecTest, RepairReplacesBytesThatBeginNoCharacter) {
  const std::string r = "\x84\x31\xA4\x37";  // U+FFFD
  const std::string sound = "a\xD7\xDA\x96|\x94\x39\xFC\x36\r\n";
  EXPECT_EQ(RepairGb18030(sound), sound);
  EXPECT_EQ(RepairGb18030("x\xD7\r\ny"), "x" + r + "\r\ny");
  EXPECT_EQ(RepairGb18030("\x80\xFF"), r + r);
  EXPECT_EQ(RepairGb18030("\x94\x39\xFC"), r + "9" + r);  // four-byte form cut off
  EXPECT_EQ(RepairGb18030("z\xD7"), "z" + r);
}

// The check of whole characters goes 64 bytes at a time; it must agree with
// the repair, which goes character by character, wherever the characters and
// the faults fall against those blocks.
TEST(TextCodecTest, TellsWholeGb18030AsTheRepairDoes) {
  // Two-byte characters first: without line ends and four-byte forms among
  // them, a wrong pairing of bytes shows nowhere else.
  const std::string pieces[] = {"a",        "\xD7\xDA",         "\x96|",
                                "\x81\x40", "\xFE\xFE",         "\n",
                                "\r\n",     "\x94\x39\xFC\x36", "\x81\x30\x81\x30"};
  const std::string faults[] = {"\x80", "\xFF", "\xD7", "\x94\x39", "\x94\x39\xFC", "\xD7\x7F"};
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t kinds = round % 4 < 2 ? 5 : std::size(pieces);
    std::string text;
    const std::size_t length = random() % 300;
    while (text.size() < length) text += pieces[random() % kinds];
    if (round % 2 == 1)
      text.insert(random() % (text.size() + 1), faults[random() % std::size(faults)]);
    EXPECT_EQ(IsGb18030(text), RepairGb18030(text) == text) << testing::PrintToString(text);
  }
}

TEST(TextCodecTest, BytesThatAreNoCharacterBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(Gb18030ToUtf8("\x80"), r);
  EXPECT_EQ(Gb18030ToUtf8("a\xFF"
                          "b"),
            "a" + r + "b");
  EXPECT_EQ(Gb18030ToUtf8("a\xD7"), "a" + r);       // lead byte cut off at the end
  EXPECT_EQ(Gb18030ToUtf8("\xD7 b"), r + " b");     // lead byte before a blank
  EXPECT_EQ(Gb18030ToUtf8("\x84\x31\xA5\x30"), r);  // four bytes beyond U+10FFFF
}

}  // namespace
}  // namespace vormaline::tools
