#include "settings/gb18030.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vormaline::gb18030 {
namespace {

#include "settings/gb18030_table.inc"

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

// The way back, built from the same table on first use: every character of
// the Basic Multilingual Plane with its code, two-byte codes as 0xLLTT and
// four-byte ones as their linear number plus 0x10000.
class Encoder {
 public:
  Encoder() {
    codes_.assign(0x10000, kNone);
    for (size_t index = 0; index < kTwoByteCodes; ++index) {
      const char16_t u = kTwoByte[index];
      if (u == 0) continue;
      const uint32_t lead = 0x81 + static_cast<uint32_t>(index / kTrailsPerLead);
      uint32_t trail = 0x40 + static_cast<uint32_t>(index % kTrailsPerLead);
      if (trail >= 0x7F) ++trail;
      codes_[u] = lead << 8 | trail;
    }
    for (const FourByteRun& r : kFourByteRuns) {
      for (uint32_t k = 0; k < r.length; ++k) codes_[r.unicode + k] = 0x10000 + r.linear + k;
    }
  }

  // Appends the code of `cp`; false when GB18030 as read here has none.
  bool Append(std::string& out, char32_t cp) const {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      return true;
    }
    uint32_t code = kNone;
    if (cp < 0x10000) {
      code = codes_[cp];
    } else {
      for (const TwoByteBeyond& b : kTwoByteBeyond) {
        if (b.unicode == cp) code = b.code;
      }
      if (code == kNone) code = 0x10000 + kSupplementaryLinear + (cp - 0x10000);
    }
    if (code == kNone) return false;
    if (code < 0x10000) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
      return true;
    }
    uint32_t linear = code - 0x10000;
    char bytes[4];
    bytes[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    bytes[0] = static_cast<char>(0x81 + linear);
    out.append(bytes, 4);
    return true;
  }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  std::vector<uint32_t> codes_;
};

const Encoder& TheEncoder() {
  static const Encoder encoder;
  return encoder;
}

}  // namespace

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
  const Encoder& encoder = TheEncoder();
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Decoded d = DecodeUtf8(utf8, i);
    if (d.step == Step::kIncomplete) {
      out.push_back('?');
      break;
    }
    if (d.step == Step::kInvalid || !encoder.Append(out, d.cp)) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += d.length;
  }
  return out;
}

}  // namespace vormaline::gb18030
