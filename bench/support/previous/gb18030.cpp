#include "support/previous/gb18030.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vormaline::previous_gb18030 {
namespace {

#include "text/gb18030_table.inc"

constexpr size_t kTrailsPerLead = 190;
constexpr size_t kTwoByteCodes = 126 * kTrailsPerLead;
static_assert(sizeof kTwoByte / sizeof kTwoByte[0] == kTwoByteCodes + 1);

// Linear number of the first four-byte code beyond U+FFFF, 90 30 81 30.
constexpr uint32_t kSupplementaryLinear = ((0x90 - 0x81) * 10) * 1260;

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }
bool IsFourByteThird(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

enum class Step { kChar, kInvalid, kIncomplete };

struct Decoded {
  Step step;
  char32_t cp = 0;
  size_t length = 0;
};

Decoded DecodeGb(std::string_view s, size_t i) {
  const unsigned char lead = Byte(s[i]);
  if (lead < 0x80) return {Step::kChar, lead, 1};
  if (lead == 0x80 || lead == 0xFF) return {Step::kInvalid};
  if (i + 1 >= s.size()) return {Step::kIncomplete};
  const unsigned char second = Byte(s[i + 1]);
  if (IsDigit(second)) {
    if (i + 3 >= s.size()) return {Step::kIncomplete};
    const unsigned char third = Byte(s[i + 2]);
    const unsigned char fourth = Byte(s[i + 3]);
    if (!IsFourByteThird(third) || !IsDigit(fourth)) return {Step::kInvalid};
    const uint32_t linear =
        (((lead - 0x81u) * 10 + (second - 0x30u)) * 126 + (third - 0x81u)) * 10 + (fourth - 0x30u);
    if (linear >= kSupplementaryLinear) {
      const uint32_t cp = 0x10000 + (linear - kSupplementaryLinear);
      if (cp > 0x10FFFF) return {Step::kInvalid};
      return {Step::kChar, cp, 4};
    }
    // The last run starting at or before `linear`.
    const auto run =
        std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), linear,
                         [](uint32_t value, const FourByteRun& r) { return value < r.linear; });
    if (run == std::begin(kFourByteRuns)) return {Step::kInvalid};
    const FourByteRun& r = *(run - 1);
    if (linear >= uint32_t{r.linear} + r.length) return {Step::kInvalid};
    return {Step::kChar, static_cast<char32_t>(r.unicode + (linear - r.linear)), 4};
  }
  if (!IsTrail(second)) return {Step::kInvalid};
  const size_t index = (lead - 0x81u) * kTrailsPerLead + (second - 0x40u) - (second > 0x7F);
  char32_t cp = kTwoByte[index];
  if (cp == 0) {
    const uint16_t code = static_cast<uint16_t>(lead << 8 | second);
    for (const TwoByteBeyond& b : kTwoByteBeyond) {
      if (b.code == code) cp = b.unicode;
    }
  }
  return {Step::kChar, cp, 2};
}

// UTF-8 is read leniently in one way only: a lead byte of a five- or six-byte
// form still waits for its continuation bytes at the end of the text before
// it fails, which changes nothing but whether the end gives one "?" or more.
Decoded DecodeUtf8(std::string_view s, size_t i) {
  const unsigned char lead = Byte(s[i]);
  if (lead < 0x80) return {Step::kChar, lead, 1};
  size_t length;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
    cp = lead & 0x07;
  } else if (lead >= 0xF8 && lead <= 0xFB) {
    length = 5;
    cp = lead & 0x03;
  } else if (lead >= 0xFC && lead <= 0xFD) {
    length = 6;
    cp = lead & 0x01;
  } else {
    return {Step::kInvalid};
  }
  if (i + length > s.size()) {
    for (size_t k = i + 1; k < s.size(); ++k) {
      if ((Byte(s[k]) & 0xC0) != 0x80) return {Step::kInvalid};
    }
    return {Step::kIncomplete};
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = Byte(s[i + k]);
    if ((c & 0xC0) != 0x80) return {Step::kInvalid};
    cp = cp << 6 | (c & 0x3F);
  }
  static constexpr std::array<char32_t, 7> kLeast{0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
    return {Step::kInvalid};
  return {Step::kChar, cp, length};
}

// The way back, worked out from the same table while compiling, so that a
// short run of the program pays nothing for it: the two-byte code of every
// character of the Basic Multilingual Plane that has one, as 0xLLTT, else 0.
// A character with a four-byte code too takes the four-byte one, found in
// the runs.
struct TwoByteCodes {
  uint16_t code[0x10000];
};

constexpr TwoByteCodes MakeTwoByteCodes() {
  TwoByteCodes t{};
  for (size_t index = 0; index < kTwoByteCodes; ++index) {
    const char16_t u = kTwoByte[index];
    if (u == 0) continue;
    const uint32_t lead = 0x81 + static_cast<uint32_t>(index / kTrailsPerLead);
    uint32_t trail = 0x40 + static_cast<uint32_t>(index % kTrailsPerLead);
    if (trail >= 0x7F) ++trail;
    t.code[u] = static_cast<uint16_t>(lead << 8 | trail);
  }
  for (const FourByteRun& r : kFourByteRuns) {
    for (uint32_t k = 0; k < r.length; ++k) t.code[r.unicode + k] = 0;
  }
  return t;
}

// The four-byte runs in the order of their characters, for a binary search.
constexpr auto kRunsByCharacter = [] {
  std::array<FourByteRun, std::size(kFourByteRuns)> runs{};
  std::copy(std::begin(kFourByteRuns), std::end(kFourByteRuns), runs.begin());
  std::sort(runs.begin(), runs.end(),
            [](const FourByteRun& a, const FourByteRun& b) { return a.unicode < b.unicode; });
  return runs;
}();

constexpr bool RunsDoNotOverlap() {
  for (size_t i = 1; i < kRunsByCharacter.size(); ++i) {
    if (kRunsByCharacter[i].unicode <
        kRunsByCharacter[i - 1].unicode + kRunsByCharacter[i - 1].length)
      return false;
  }
  return true;
}
static_assert(RunsDoNotOverlap());

constexpr TwoByteCodes kTwoByteCodesOf = MakeTwoByteCodes();

// Writes the code of `cp` at `out`; its length, or 0 when GB18030 as read
// here has none.
inline size_t Encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  uint32_t linear;
  if (cp < 0x10000) {
    if (const uint16_t code = kTwoByteCodesOf.code[cp]; code != 0) {
      out[0] = static_cast<char>(code >> 8);
      out[1] = static_cast<char>(code & 0xFF);
      return 2;
    }
    // The last run starting at or before `cp`.
    const auto run =
        std::upper_bound(kRunsByCharacter.begin(), kRunsByCharacter.end(), cp,
                         [](char32_t value, const FourByteRun& r) { return value < r.unicode; });
    if (run == kRunsByCharacter.begin()) return 0;
    const FourByteRun& r = *(run - 1);
    if (cp >= char32_t{r.unicode} + r.length) return 0;
    linear = r.linear + static_cast<uint32_t>(cp - r.unicode);
  } else {
    for (const TwoByteBeyond& b : kTwoByteBeyond) {
      if (b.unicode == cp) {
        out[0] = static_cast<char>(b.code >> 8);
        out[1] = static_cast<char>(b.code & 0xFF);
        return 2;
      }
    }
    linear = kSupplementaryLinear + static_cast<uint32_t>(cp - 0x10000);
  }
  out[3] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  out[2] = static_cast<char>(0x81 + linear % 126);
  linear /= 126;
  out[1] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  out[0] = static_cast<char>(0x81 + linear);
  return 4;
}

// Appends the code of `cp`; false when GB18030 as read here has none.
bool Append(std::string& out, char32_t cp) {
  char bytes[4];
  const size_t size = Encode(cp, bytes);
  out.append(bytes, size);
  return size != 0;
}

// The character at `p`, known to be well-formed and `n` bytes long.
char32_t Utf8Value(const unsigned char* p, size_t n) {
  switch (n) {
    case 1:
      return p[0];
    case 2:
      return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    case 3:
      return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    default:
      return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  }
}

}  // namespace

size_t StrictUtf8Length(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = p[0];
  const std::ptrdiff_t left = end - p;
  auto cont = [&](std::ptrdiff_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (b == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (b == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

std::optional<std::string> FromWellFormedUtf8(std::string_view utf8) {
  // A character takes at most twice as many bytes in GB18030 as in UTF-8 (two
  // UTF-8 bytes can become four), so the output is written through a pointer
  // into a buffer of that size, cut to length at the end. The buffer is sized
  // a slice of input at a time, so that only pages written are touched.
  std::string out;
  out.reserve(utf8.size() * 2);
  size_t used = 0;
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  while (p < end) {
    constexpr std::ptrdiff_t kSlice = 1 << 15;
    // A character may run up to three bytes past the slice's end.
    const auto stop = p + std::min(end - p, kSlice);
    const size_t need = used + 2 * static_cast<size_t>(stop - p + 3);
    if (out.size() < need) out.resize(std::max(need, std::min(out.capacity(), need + 2 * kSlice)));
    char* o = out.data() + used;
    while (p < stop) {
      if (*p < 0x80) {
        *o++ = static_cast<char>(*p++);
        continue;
      }
      const size_t length = StrictUtf8Length(p, end);
      if (length == 0) return std::nullopt;
      const size_t size = Encode(Utf8Value(p, length), o);
      if (size == 0) return std::nullopt;  // a character without a code
      o += size;
      p += length;
    }
    used = static_cast<size_t>(o - out.data());
  }
  out.resize(used);
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string ToUtf8(std::string_view gb, std::string_view replacement) {
  std::string out;
  out.reserve(gb.size() * 3 / 2);
  for (size_t i = 0; i < gb.size();) {
    const Decoded d = DecodeGb(gb, i);
    if (d.step == Step::kIncomplete) {
      out.append(replacement);
      break;
    }
    if (d.step == Step::kInvalid) {
      out.append(replacement);
      ++i;
      continue;
    }
    AppendUtf8(out, d.cp);
    i += d.length;
  }
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Decoded d = DecodeUtf8(utf8, i);
    if (d.step == Step::kIncomplete) {
      out.push_back('?');
      break;
    }
    if (d.step == Step::kInvalid || !Append(out, d.cp)) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += d.length;
  }
  return out;
}

}  // namespace vormaline::previous_gb18030
