// The GB18030 <-> UTF-8 converter behind files with a byte-order mark. On
// Linux it is also held against the C library's converter, which the program
// used before and which wrote the files that are out there.

#include "text/gb18030.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>

#include <cerrno>
#endif

namespace vormaline::gb18030 {
namespace {

using namespace std::string_literals;

struct Case {
  const char* name;
  std::string gb;
  std::string utf8;
};

class BothWays : public ::testing::TestWithParam<Case> {};

TEST_P(BothWays, ConvertsToEachOther) {
  const Case& c = GetParam();
  EXPECT_EQ(ToUtf8(c.gb), c.utf8);
  EXPECT_EQ(FromUtf8(c.utf8), c.gb);
}

INSTANTIATE_TEST_SUITE_P(
    Gb18030, BothWays,
    ::testing::Values(Case{"Ascii", "a=b\r\n\0;"s, "a=b\r\n\0;"s},
                      Case{"Gb2312", "\xB0\xA1", "\xE5\x95\x8A"},              // 啊
                      Case{"PipeTrailByte", "\x96\x7C", "\xE6\x9D\xB1"},       // 東
                      Case{"BackslashTrailByte", "\x81\x5C", "\xE4\xB9\x97"},  // 乗
                      Case{"BracketTrailBytes", "\x81\x5B\x81\x5D",
                           "\xE4\xB9\x95\xE4\xB9\x9A"},  // 乕乚
                      Case{"Euro", "\xA2\xE3", "\xE2\x82\xAC"},
                      Case{"VerticalComma", "\xA6\xD9", "\xEF\xB8\x90"},              // U+FE10
                      Case{"UserDefinedArea", "\xAA\xA1", "\xEE\x80\x80"},            // U+E000
                      Case{"FirstFourByte", "\x81\x30\x81\x30", "\xC2\x80"},          // U+0080
                      Case{"LastBmp", "\x84\x31\xA4\x39", "\xEF\xBF\xBF"},            // U+FFFF
                      Case{"Mark", "\x84\x31\x95\x33", "\xEF\xBB\xBF"},               // U+FEFF
                      Case{"Emoji", "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80"},          // U+1F600
                      Case{"LastCodePoint", "\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
                      Case{"TwoByteBeyondBmp", "\xFE\x51", "\xF0\xA0\x82\x87"}),      // U+20087
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

struct OneWay {
  const char* name;
  std::string in;
  std::string out;
};

class ToUtf8Only : public ::testing::TestWithParam<OneWay> {};
TEST_P(ToUtf8Only, Converts) { EXPECT_EQ(ToUtf8(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Gb18030, ToUtf8Only,
    ::testing::Values(
        // The linear four-byte form of a character that has a two-byte code
        // reads as that character too.
        OneWay{"FourByteFormOfTwoByteCharacter", "\x95\x32\x90\x31", "\xF0\xA0\x82\x87"},
        OneWay{"LoneBytesThatStartNothing",
               "\x80"
               "a\xFF",
               "?a?"},
        OneWay{"BadTrailIsOneQuestionMarkThenGoesOn",
               "\x81\x20"
               "a",
               "? a"},
        // The next byte may start a character of its own: 81 41 is 丄.
        OneWay{"BadFourthByte", "\x81\x30\x81\x41", "?0\xE4\xB8\x84"},
        OneWay{"UnassignedFourByteCode",
               "\x84\x31\xA5\x30"
               "ab",
               "?1?0ab"},
        OneWay{"BeyondLastCodePoint",
               "\xE3\x32\x9A\x36"
               "ab",
               "?2?6ab"},
        OneWay{"LeadAtEnd", "a\x81", "a?"},
        // An unfinished four-byte code ends the text, whatever follows.
        OneWay{"UnfinishedFourByteAtEnd", "a\x81\x30 ", "a?"}),
    [](const ::testing::TestParamInfo<OneWay>& info) { return info.param.name; });

class FromUtf8Only : public ::testing::TestWithParam<OneWay> {};
TEST_P(FromUtf8Only, Converts) { EXPECT_EQ(FromUtf8(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Gb18030, FromUtf8Only,
    ::testing::Values(OneWay{"Surrogate", "\xED\xA0\x80", "???"},
                      OneWay{"Overlong",
                             "\xC0\x80"
                             "a",
                             "??a"},
                      OneWay{"BeyondLastCodePoint", "\xF4\x90\x80\x80", "????"},
                      OneWay{"LoneContinuation", "\x80", "?"},
                      OneWay{"CutByOtherByte",
                             "\xE4\xB8"
                             "a",
                             "??a"},
                      OneWay{"CutAtEnd", "a\xE4\xB8", "a?"},
                      // A private-use character whose code now stands for another character.
                      OneWay{"NoCode", "\xEE\x9E\x8D", "???"}),
    [](const ::testing::TestParamInfo<OneWay>& info) { return info.param.name; });

#ifndef _WIN32

// The conversion the program did through the C library, kept here to compare:
// "?" for a byte that cannot be converted, one "?" for an unfinished end.
class Reference {
 public:
  Reference(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Reference() { iconv_close(cd_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  std::string operator()(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
      out.push_back('?');
      if (errno != EILSEQ) break;
      ++inPtr;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(Gb18030AgainstCLibrary, EveryCodePointEncodesAlike) {
  Reference reference("GB18030", "UTF-8");
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const std::string in = Utf8Of(cp);
    ASSERT_EQ(FromUtf8(in), reference(in)) << std::hex << static_cast<uint32_t>(cp);
    // Nothing for the few code points without a code, where the C library fails too.
    ASSERT_EQ(FromWellFormedUtf8(in).value_or(std::string(in.size(), '?')), reference(in))
        << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Gb18030AgainstCLibrary, EveryCodeDecodesAlike) {
  Reference reference("UTF-8", "GB18030");
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string two{static_cast<char>(lead), static_cast<char>(second)};
      ASSERT_EQ(ToUtf8(two), reference(two)) << std::hex << lead << " " << second;
      if (second < 0x30 || second > 0x39) continue;
      for (int third = 0x81; third <= 0xFE; ++third) {
        for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
          const std::string four = two + static_cast<char>(third) + static_cast<char>(fourth);
          ASSERT_EQ(ToUtf8(four), reference(four))
              << std::hex << lead << " " << second << " " << third << " " << fourth;
        }
      }
    }
  }
}

// Broken and cut-off input: every string of up to four bytes drawn from bytes
// at the edges of each byte class of both encodings.
TEST(Gb18030AgainstCLibrary, BrokenInputGivesTheSameQuestionMarks) {
  Reference toUtf8("UTF-8", "GB18030");
  Reference fromUtf8("GB18030", "UTF-8");
  const unsigned char edges[] = {0x00, 0x20, 0x2F, 0x30, 0x39, 0x3A, 0x3F, 0x40, 0x7E,
                                 0x7F, 0x80, 0x81, 0x84, 0x85, 0x8F, 0x90, 0x9F, 0xA0,
                                 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEE,
                                 0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFC, 0xFE, 0xFF};
  std::string s;
  auto check = [&](auto&& self, size_t depth) -> void {
    if (!s.empty()) {
      ASSERT_EQ(ToUtf8(s), toUtf8(s)) << ::testing::PrintToString(s);
      ASSERT_EQ(FromUtf8(s), fromUtf8(s)) << ::testing::PrintToString(s);
    }
    if (depth == 4) return;
    for (unsigned char b : edges) {
      s.push_back(static_cast<char>(b));
      self(self, depth + 1);
      s.pop_back();
    }
  };
  check(check, 0);
}

#endif

}  // namespace
}  // namespace vormaline::gb18030
