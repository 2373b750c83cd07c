// The GB18030 / code page 936 converter of every text the program shows,
// saves, composes and copies. On Linux it is also held against the C
// library's converter, which the program used before and which wrote the
// files that are out there; the cases where the two deliberately differ are
// listed in kOverlay below.

#include "text/gb18030.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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
  EXPECT_EQ(FromWellFormedUtf8(c.utf8), c.gb);
  EXPECT_TRUE(RoundTrips(c.gb));
}

INSTANTIATE_TEST_SUITE_P(
    Gb18030, BothWays,
    ::testing::Values(Case{"Ascii", "a=b\r\n\0;"s, "a=b\r\n\0;"s},
                      Case{"Gb2312", "\xB0\xA1", "\xE5\x95\x8A"},              // 啊
                      Case{"PipeTrailByte", "\x96\x7C", "\xE6\x9D\xB1"},       // 東
                      Case{"BackslashTrailByte", "\x81\x5C", "\xE4\xB9\x97"},  // 乗
                      Case{"BracketTrailBytes", "\x81\x5B\x81\x5D",
                           "\xE4\xB9\x95\xE4\xB9\x9A"},  // 乕乚
                      Case{"EuroIsOneByte", "\x80", "\xE2\x82\xAC"},
                      Case{"VerticalComma", "\xA6\xD9", "\xEF\xB8\x90"},              // U+FE10
                      Case{"UserDefinedArea", "\xAA\xA1", "\xEE\x80\x80"},            // U+E000
                      Case{"StillPrivateUse", "\xFE\x51", "\xEE\xA0\x96"},            // U+E816
                      Case{"FirstFourByte", "\x81\x30\x81\x30", "\xC2\x80"},          // U+0080
                      Case{"LastBmp", "\x84\x31\xA4\x39", "\xEF\xBF\xBF"},            // U+FFFF
                      Case{"Mark", "\x84\x31\x95\x33", "\xEF\xBB\xBF"},               // U+FEFF
                      Case{"Replacement", "\x84\x31\xA4\x37", "\xEF\xBF\xBD"},        // U+FFFD
                      Case{"Emoji", "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80"},          // U+1F600
                      Case{"LastCodePoint", "\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
                      // Beyond GBK: the four-byte form, never a two-byte code.
                      Case{"IdeographBeyondGbk", "\x95\x32\x90\x31", "\xF0\xA0\x82\x87"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The private-use characters code page 936 gives two-byte codes: typed, each
// is written with its code; read, the code gives what GB18030-2022 assigns it.
struct PrivateUse {
  char16_t typed;
  std::string code;
  char16_t read;
};

const PrivateUse kPrivateUse[] = {
    {u'\uE78D', "\xA6\xD9", u'\uFE10'}, {u'\uE78E', "\xA6\xDA", u'\uFE12'},
    {u'\uE78F', "\xA6\xDB", u'\uFE11'}, {u'\uE790', "\xA6\xDC", u'\uFE13'},
    {u'\uE791', "\xA6\xDD", u'\uFE14'}, {u'\uE792', "\xA6\xDE", u'\uFE15'},
    {u'\uE793', "\xA6\xDF", u'\uFE16'}, {u'\uE794', "\xA6\xEC", u'\uFE17'},
    {u'\uE795', "\xA6\xED", u'\uFE18'}, {u'\uE796', "\xA6\xF3", u'\uFE19'},
    {u'\uE816', "\xFE\x51", u'\uE816'}, {u'\uE817', "\xFE\x52", u'\uE817'},
    {u'\uE818', "\xFE\x53", u'\uE818'}, {u'\uE81E', "\xFE\x59", u'\u9FB4'},
    {u'\uE826', "\xFE\x61", u'\u9FB5'}, {u'\uE82B', "\xFE\x66", u'\u9FB6'},
    {u'\uE82C', "\xFE\x67", u'\u9FB7'}, {u'\uE831', "\xFE\x6C", u'\uE831'},
    {u'\uE832', "\xFE\x6D", u'\u9FB8'}, {u'\uE83B', "\xFE\x76", u'\uE83B'},
    {u'\uE843', "\xFE\x7E", u'\u9FB9'}, {u'\uE854', "\xFE\x90", u'\u9FBA'},
    {u'\uE855', "\xFE\x91", u'\uE855'}, {u'\uE864', "\xFE\xA0", u'\u9FBB'},
};

TEST(Gb18030, PrivateUseCharactersTakeTheirTwoByteCodes) {
  for (const PrivateUse& p : kPrivateUse) {
    const std::u16string typed(1, p.typed);
    EXPECT_EQ(FromUtf16(typed), p.code) << std::hex << int(p.typed);
    EXPECT_EQ(ToUtf16(p.code), std::u16string(1, p.read)) << std::hex << int(p.typed);
    // What was read is written with the same code again.
    EXPECT_EQ(FromUtf16(ToUtf16(p.code)), p.code) << std::hex << int(p.typed);
  }
}

// Read but never written: each reads as a character that is written otherwise.
TEST(Gb18030, EarlierFormsReadAsTheirCharacters) {
  struct Earlier {
    std::string bytes;
    std::u16string read;
    std::string written;
  };
  const Earlier cases[] = {
      {"\xA2\xE3", u"\u20AC", "\x80"},
      {"\x84\x31\x82\x36", u"\uFE10", "\xA6\xD9"},
      {"\x84\x31\x82\x37", u"\uFE11", "\xA6\xDB"},
      {"\x84\x31\x83\x35", u"\uFE19", "\xA6\xF3"},
      {"\x82\x35\x90\x37", u"\u9FB4", "\xFE\x59"},
      {"\x82\x35\x91\x34", u"\u9FBB", "\xFE\xA0"},
  };
  for (const Earlier& c : cases) {
    EXPECT_EQ(ToUtf16(c.bytes), c.read) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(FromUtf16(c.read), c.written) << ::testing::PrintToString(c.bytes);
    EXPECT_FALSE(RoundTrips(c.bytes)) << ::testing::PrintToString(c.bytes);
  }
  // The six four-byte forms of characters beyond GBK read and write as they are.
  for (const char* bytes : {"\x95\x32\x90\x31", "\x95\x32\x90\x33", "\x95\x32\x97\x30",
                            "\x95\x36\xB9\x37", "\x96\x30\xBA\x35", "\x96\x35\xB6\x30"}) {
    EXPECT_EQ(FromUtf16(ToUtf16(bytes)), bytes) << ::testing::PrintToString(std::string(bytes));
    EXPECT_EQ(ToUtf16(bytes).size(), 2u);  // one character beyond U+FFFF
  }
}

struct OneWay {
  const char* name;
  std::string in;
  std::string out;
};

class ToUtf8Only : public ::testing::TestWithParam<OneWay> {};
TEST_P(ToUtf8Only, Converts) {
  EXPECT_EQ(ToUtf8(GetParam().in), GetParam().out);
  EXPECT_FALSE(RoundTrips(GetParam().in));
}

// A byte that begins no character is U+FFFD, and the next byte is read afresh.
#define R "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(
    Gb18030, ToUtf8Only,
    ::testing::Values(OneWay{"FF",
                             "a\xFF"
                             "b",
                             "a" R "b"},
                      OneWay{"LeadBeforeCr", "a\xD7\r\n", "a" R "\r\n"},
                      OneWay{"LeadBeforeDelete", "\xD7\x7F", R "\x7F"},
                      OneWay{"LeadAtEnd", "a\x81", "a" R},
                      OneWay{"UnfinishedFourByte", "ab\x81\x30x", "ab" R "0x"},
                      OneWay{"UnfinishedFourByteAtEnd", "a\x81\x30\x81", "a" R "0" R},
                      OneWay{"UnassignedFourByteCode",
                             "\x84\x31\xA5\x30"
                             "ab",
                             R "1" R "0ab"},
                      OneWay{"BeyondLastCodePoint",
                             "\xE3\x32\x9A\x36"
                             "ab",
                             R "2" R "6ab"}),
    [](const ::testing::TestParamInfo<OneWay>& info) { return info.param.name; });

class FromUtf8Only : public ::testing::TestWithParam<OneWay> {};
TEST_P(FromUtf8Only, Converts) {
  EXPECT_EQ(FromUtf8(GetParam().in), GetParam().out);
  EXPECT_FALSE(FromWellFormedUtf8(GetParam().in));
  EXPECT_FALSE(IsUtf8(GetParam().in));
}

#define GR "\x84\x31\xA4\x37"
INSTANTIATE_TEST_SUITE_P(
    Gb18030, FromUtf8Only,
    ::testing::Values(OneWay{"Surrogate", "\xED\xA0\x80", GR GR GR},
                      OneWay{"Overlong",
                             "\xC0\x80"
                             "a",
                             GR GR "a"},
                      OneWay{"OverlongSlash", "\xE0\x80\xAF", GR GR GR},
                      OneWay{"BeyondLastCodePoint", "\xF4\x90\x80\x80", GR GR GR GR},
                      OneWay{"LoneContinuation", "abcdefghij\x80", "abcdefghij" GR},
                      OneWay{"Gbk", "\xD7\xDA", GR GR},
                      OneWay{"CutByOtherByte",
                             "\xE4\xB8"
                             "a",
                             GR GR "a"},
                      OneWay{"CutAtEnd", "a\xE4\xB8", "a" GR GR}),
    [](const ::testing::TestParamInfo<OneWay>& info) { return info.param.name; });

TEST(Gb18030, Utf16UnpairedSurrogateIsReplacement) {
  EXPECT_EQ(FromUtf16(u"a\xD800"
                      "b\xDC00"),
            "a" GR "b" GR);
  EXPECT_EQ(FromUtf16(u"\U0001F600"), "\x94\x39\xFC\x36");
}
#undef R
#undef GR

// The block-wise UTF-8 readers, tried with AVX-512 (where the processor has
// it) and without.
class BlockReaders : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { AllowWideReader(GetParam()); }
  void TearDown() override { AllowWideReader(true); }
};

INSTANTIATE_TEST_SUITE_P(Gb18030, BlockReaders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Widest" : "Sse2";
                         });

// Long texts go through the block-wise readers; whatever falls where against
// the blocks, a text converts as its pieces do.
TEST_P(BlockReaders, LongTextsConvertAsTheirPieces) {
  struct Piece {
    std::string utf8;
    std::string gb;
    std::string read = utf8;  // what `gb` reads as
  };
  const Piece pieces[] = {
      {"a", "a"},
      {"\n", "\n"},
      {"\xE5\xAE\x97", "\xD7\xDA"},                  // 宗
      {"\xE6\x97\xA8", "\xD6\xBC"},                  // 旨
      {"\xE4\xB8\x80", "\xD2\xBB"},                  // 一
      {"\xE2\x82\xAC", "\x80"},                      // €
      {"\xEE\x9E\x8D", "\xA6\xD9", "\xEF\xB8\x90"},  // U+E78D, read as U+FE10
      {"\xEF\xB8\x91", "\xA6\xDB"},                  // U+FE11
      {"\xE0\xA4\x85", "\x81\x31\xCD\x33"},          // U+0905, four bytes
      {"\xC2\xB7", "\xA1\xA4"},                      // ·
      {"\xC2\x80", "\x81\x30\x81\x30"},              // U+0080
      {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},      // U+1F600
  };
  const std::string broken[] = {"\xE0\x80\x80", "\xED\xA0\x80", "\xE5\xAE", "\x80", "\xFF"};
  std::mt19937 random(1600);
  for (int round = 0; round < 3000; ++round) {
    // Mostly the pieces of Chinese names, at times anything.
    const std::size_t kinds = round % 3 == 0 ? std::size(pieces) : 5;
    std::string utf8, gb, read;
    const std::size_t count = random() % 400;
    for (std::size_t i = 0; i < count; ++i) {
      const Piece& piece = pieces[random() % kinds];
      utf8 += piece.utf8;
      gb += piece.gb;
      read += piece.read;
    }
    ASSERT_EQ(FromWellFormedUtf8(utf8), gb) << ::testing::PrintToString(utf8);
    ASSERT_TRUE(IsUtf8(utf8)) << ::testing::PrintToString(utf8);
    // Into a buffer of just the room promised (a sanitizer build sees any overrun).
    std::vector<char> room(WellFormedUtf8Room(utf8.size()));
    const char* end = FromWellFormedUtf8(utf8, room.data());
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), gb);
    ASSERT_EQ(FromUtf8(utf8), gb) << ::testing::PrintToString(utf8);
    ASSERT_EQ(ToUtf8(gb), read) << ::testing::PrintToString(gb);
    const std::size_t at = random() % (utf8.size() + 1);
    const std::string bad =
        utf8.substr(0, at) + broken[random() % std::size(broken)] + utf8.substr(at);
    ASSERT_EQ(FromWellFormedUtf8(bad), std::nullopt) << ::testing::PrintToString(bad);
    ASSERT_FALSE(IsUtf8(bad)) << ::testing::PrintToString(bad);
  }
}

// The UTF-8 reader and checker take most text a block of 64 bytes at a time
// and fall back to a character at a time for anything else: whatever
// character comes at whichever byte of a block, or across the slices a long
// text is written in, the text converts as its pieces do, and a broken one is
// refused.
TEST_P(BlockReaders, Utf8ReaderAtEveryPositionOfABlock) {
  struct Piece {
    std::string utf8;
    std::string gb;
  };
  // Chinese names with ASCII, as most roster files hold them.
  const Piece names[] = {
      {"\xE5\xAE\x97", "\xD7\xDA"},
      {"\xE6\x97\xA8", "\xD6\xBC"},
      {"x", "x"},
      {"\xE4\xB8\x80", "\xD2\xBB"},
      {"\n", "\n"},
  };
  // What the blocks leave to the character-at-a-time reader.
  const Piece others[] = {
      {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},  // U+1F600
      {"\xE2\x82\xAC", "\x80"},                  // €, one byte
      {"\xE0\xA4\x85", "\x81\x31\xCD\x33"},      // U+0905, no two-byte code
      {"\xEE\x9E\x8D", "\xA6\xD9"},              // U+E78D
      {"\xC2\xB7", "\xA1\xA4"},                  // ·
      {"\xC2\x80", "\x81\x30\x81\x30"},          // U+0080
      {std::string(1, '\0'), std::string(1, '\0')},
  };
  const std::string broken[] = {
      "\xE0\x80\x80",      // overlong
      "\xE0\x9F\xBF",      // overlong, the largest
      "\xE0\x81\x81",      // overlong "A"
      "\xE0\x82\xB7",      // overlong ·, which has a code
      "\xED\xA0\x80",      // surrogate
      "\xE5\xAE",          // cut short
      "\x80",              // lone continuation byte
      "\xFF",              // never in UTF-8
      "\xC0\x80",          // overlong
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
  };
  std::vector<std::size_t> boundaries = {0};
  std::string utf8, gb;
  std::vector<std::string> gbBefore = {""};  // the GBK of the text up to each boundary
  for (int i = 0; i < 200; ++i) {
    const Piece& piece = names[(i * 7) % std::size(names)];
    utf8 += piece.utf8;
    gb += piece.gb;
    boundaries.push_back(utf8.size());
    gbBefore.push_back(gb);
  }
  ASSERT_EQ(FromWellFormedUtf8(utf8), gb);
  for (std::size_t b = 0; b < boundaries.size(); ++b) {
    const std::size_t at = boundaries[b];
    const std::string gbAfter = gb.substr(gbBefore[b].size());
    for (const Piece& other : others) {
      const std::string in = utf8.substr(0, at) + other.utf8 + utf8.substr(at);
      ASSERT_EQ(FromWellFormedUtf8(in), gbBefore[b] + other.gb + gbAfter) << "at " << at;
      ASSERT_TRUE(IsUtf8(in)) << "at " << at;
    }
    for (const std::string& bad : broken) {
      const std::string in = utf8.substr(0, at) + bad + utf8.substr(at);
      ASSERT_EQ(FromWellFormedUtf8(in), std::nullopt) << "at " << at;
      ASSERT_FALSE(IsUtf8(in)) << ::testing::PrintToString(bad) << " at " << at;
    }
  }
  // A byte between the bytes of a character breaks it, wherever it falls.
  for (std::size_t at = 1; at < utf8.size(); ++at) {
    if (std::find(boundaries.begin(), boundaries.end(), at) != boundaries.end()) continue;
    const std::string in = utf8.substr(0, at) + "a" + utf8.substr(at);
    ASSERT_EQ(FromWellFormedUtf8(in), std::nullopt) << "at " << at;
    ASSERT_FALSE(IsUtf8(in)) << "at " << at;
  }
  // A long text is written a slice of 32 KiB at a time: a four-byte or a
  // three-byte character across the slices' end.
  const std::string filler(32768 - 8, 'f');
  for (std::size_t shift = 0; shift < 12; ++shift) {
    const std::string head = filler + std::string(shift, 'g');
    EXPECT_EQ(FromWellFormedUtf8(head + "\xF0\x9F\x98\x80" + utf8), head + "\x94\x39\xFC\x36" + gb)
        << "shift " << shift;
    EXPECT_EQ(FromWellFormedUtf8(head + "\xE5\xAE\x97" + utf8), head + "\xD7\xDA" + gb)
        << "shift " << shift;
  }
}

TEST(Gb18030, CharacterLengthIsTheReadingRule) {
  struct Length {
    std::string bytes;
    std::size_t length;
  };
  const Length cases[] = {
      {"a", 1},
      {"\x80", 1},
      {"\xFF", 1},
      {"\xD7\xDA", 2},
      {"\xD7\x7C", 2},
      {"\xD7\r", 1},
      {"\xD7\x7F", 1},
      {"\xD7\xFF", 1},
      {"\xD7", 1},
      {"\x81\x30\x81\x30", 4},
      {"\x81\x30\x81", 1},
      {"\x84\x31\xA5\x30", 1},
      {"\x84\x31\x82\x36", 4},
  };
  for (const Length& c : cases) {
    auto p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(CharacterLength(p, p + c.bytes.size()), c.length)
        << ::testing::PrintToString(c.bytes);
  }
}

#ifndef _WIN32

// The C library's converter, one character at a time: `replacement` for
// each byte at which it converts nothing, the next byte read afresh.
class Reference {
 public:
  Reference(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Reference() { iconv_close(cd_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  std::string operator()(std::string_view in, std::string_view replacement) {
    std::string out;
    while (!in.empty()) {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      char* inPtr = const_cast<char*>(in.data());
      size_t inLeft = in.size();
      char buffer[256];
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      in.remove_prefix(in.size() - inLeft);
      if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
      out.append(replacement);
      in.remove_prefix(1);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kGbReplacement = "\x84\x31\xA4\x37";

std::string Utf8Of(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

// Where the codec deliberately differs from the C library: code page 936's
// euro and private-use codes, four-byte forms for the characters the C
// library gives two-byte codes beyond U+FFFF, the earlier builds' forms.
struct Overlay {
  std::map<char32_t, std::string> written;
  std::map<std::string, char32_t> read;
};

const Overlay& TheOverlay() {
  static const Overlay overlay = [] {
    Overlay o;
    o.written[0x20AC] = "\x80";
    o.read["\x80"] = 0x20AC;
    for (const PrivateUse& p : kPrivateUse) {
      o.written[p.typed] = p.code;
      if (p.read == p.typed) o.read[p.code] = p.typed;  // the C library reads beyond U+FFFF
    }
    const std::pair<char32_t, std::string> beyond[] = {
        {0x20087, "\x95\x32\x90\x31"}, {0x20089, "\x95\x32\x90\x33"},
        {0x200CC, "\x95\x32\x97\x30"}, {0x215D7, "\x95\x36\xB9\x37"},
        {0x2298F, "\x96\x30\xBA\x35"}, {0x241FE, "\x96\x35\xB6\x30"}};
    for (const auto& [cp, code] : beyond) o.written[cp] = code;
    for (int k = 0; k < 10; ++k) {
      o.read[std::string("\x84\x31") + static_cast<char>(0x82 + (6 + k) / 10) +
             static_cast<char>(0x30 + (6 + k) % 10)] = 0xFE10 + k;
    }
    for (int k = 0; k < 8; ++k) {
      o.read[std::string("\x82\x35") + static_cast<char>(0x90 + (7 + k) / 10) +
             static_cast<char>(0x30 + (7 + k) % 10)] = 0x9FB4 + k;
    }
    return o;
  }();
  return overlay;
}

TEST(Gb18030AgainstCLibrary, OverlayIsWhatWasListed) {
  EXPECT_EQ(TheOverlay().written.size(), 1u + 24u + 6u);
  EXPECT_EQ(TheOverlay().read.size(), 1u + 6u + 18u);
  EXPECT_EQ(TheOverlay().read.at("\x84\x31\x83\x35"), 0xFE19u);
  EXPECT_EQ(TheOverlay().read.at("\x82\x35\x91\x34"), 0x9FBBu);
}

TEST(Gb18030AgainstCLibrary, EveryCodePointEncodesAlike) {
  Reference reference("GB18030", "UTF-8");
  const auto& overlay = TheOverlay().written;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const std::string in = Utf8Of(cp);
    const auto listed = overlay.find(cp);
    const std::string expected =
        listed != overlay.end() ? listed->second : reference(in, kGbReplacement);
    ASSERT_EQ(FromUtf8(in), expected) << std::hex << static_cast<uint32_t>(cp);
    ASSERT_EQ(FromWellFormedUtf8(in), expected) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Gb18030AgainstCLibrary, EveryCodeDecodesAlike) {
  Reference reference("UTF-8", "GB18030");
  const auto& overlay = TheOverlay().read;
  auto expected = [&](const std::string& code) {
    const auto listed = overlay.find(code);
    return listed != overlay.end() ? Utf8Of(listed->second) : reference(code, kUtf8Replacement);
  };
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string two{static_cast<char>(lead), static_cast<char>(second)};
      if (lead == 0x80) {
        ASSERT_EQ(ToUtf8(two), "\xE2\x82\xAC" + ToUtf8(two.substr(1))) << second;
        continue;
      }
      // FF 80: the C library reads nothing at either byte, the codec reads the euro sign.
      if (lead != 0xFF || second != 0x80) {
        ASSERT_EQ(ToUtf8(two), expected(two)) << std::hex << lead << " " << second;
      }
      if (second < 0x30 || second > 0x39) continue;
      for (int third = 0x81; third <= 0xFE; ++third) {
        for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
          const std::string four = two + static_cast<char>(third) + static_cast<char>(fourth);
          ASSERT_EQ(ToUtf8(four), expected(four))
              << std::hex << lead << " " << second << " " << third << " " << fourth;
        }
      }
    }
  }
}

// Broken and cut-off input: every string of up to four bytes drawn from bytes
// at the edges of each byte class of both encodings gives what the C library
// gives with a replacement for each byte it cannot convert. 0x80 is left
// out here: it is the euro sign, where the C library reads nothing.
TEST(Gb18030AgainstCLibrary, BrokenInputGivesOneReplacementAByte) {
  Reference toUtf8("UTF-8", "GB18030");
  Reference fromUtf8("GB18030", "UTF-8");
  const unsigned char edges[] = {0x00, 0x20, 0x2F, 0x30, 0x39, 0x3A, 0x3F, 0x40, 0x7E,
                                 0x7F, 0x81, 0x84, 0x85, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEE, 0xEF,
                                 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFC, 0xFE, 0xFF};
  std::string s;
  auto check = [&](auto&& self, size_t depth) -> void {
    if (!s.empty()) {
      ASSERT_EQ(ToUtf8(s), toUtf8(s, kUtf8Replacement)) << ::testing::PrintToString(s);
      ASSERT_EQ(FromUtf8(s), fromUtf8(s, kGbReplacement)) << ::testing::PrintToString(s);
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
