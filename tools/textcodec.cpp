#include "tools/textcodec.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "settings/gb18030.h"

namespace vormaline::tools {

namespace {

// Rosters of a hundred thousand names hold a few thousand distinct
// characters: iconv converts each of them once, and a table answers the rest,
// which takes a large roster from tens of milliseconds to a few. GB18030 is
// stateless, so a character's bytes never depend on its neighbours.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Iconv() { ::iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // One character's bytes in `out`; its length, or 0 when it has no form there.
  std::size_t Convert(std::string_view in, char* out, std::size_t room) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out;
    std::size_t outLeft = room;
    if (::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
      return 0;
    return room - outLeft;
  }

 private:
  iconv_t cd_;
};

// Up to four bytes of one character and their count; count 0 means not looked up yet.
struct Bytes {
  std::array<char, 4> data{};
  std::uint8_t size = 0;
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";        // U+FFFD
constexpr std::string_view kGbReplacement = "\x84\x31\xA4\x37";  // U+FFFD in GB18030

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Length of the GB18030 character at `p`, or 0 when none begins there.
std::size_t Gb18030Length(const unsigned char* p, const unsigned char* end) {
  if (p[0] < 0x80) return 1;
  const std::ptrdiff_t left = end - p;
  if (!IsLead(p[0]) || left < 2) return 0;
  if (p[1] >= 0x40 && p[1] <= 0xFE && p[1] != 0x7F) return 2;
  if (left >= 4 && IsDigit(p[1]) && IsLead(p[2]) && IsDigit(p[3])) return 4;
  return 0;
}

// The next run of ASCII bytes from `p`, eight at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while ((p = SkipAscii(p, end)) < end) {
    const std::size_t n = gb18030::StrictUtf8Length(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

std::optional<std::string> Utf8ToGb18030(std::string_view utf8) {
  return gb18030::FromWellFormedUtf8(utf8);
}

namespace {

// Whether [p, end) holds whole GB18030 characters only; `p` begins one.
bool IsGb18030Scalar(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    const std::size_t n = Gb18030Length(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

#if defined(__SSE2__)
// One bit a byte for 64 bytes from `p`: where `test` gives 0xFF.
template <typename Test>
std::uint64_t Mask64(const unsigned char* p, Test test) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(test(bytes))))
            << (16 * i);
  }
  return mask;
}
#endif

}  // namespace

bool IsGb18030(std::string_view gb) {
  auto p = reinterpret_cast<const unsigned char*>(gb.data());
  const auto end = p + gb.size();
#if defined(__SSE2__)
  // 64 bytes at a time, each block beginning at a character. A byte of 0x80
  // or above begins a character and takes the byte after it: which bytes are
  // second bytes follows from the runs of such bytes, with carries (odd runs
  // starting at even bits and the like) instead of a walk byte by byte.
  constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;
  while (end - p >= 64) {
    const std::uint64_t high = Mask64(p, [](__m128i b) { return b; });
    if (high == 0) {
      p += 64;
      continue;
    }
    const std::uint64_t oddStarts = high & ~kEvenBits & ~(high << 1);
    std::uint64_t evenStarts;
    __builtin_add_overflow(oddStarts, high, &evenStarts);
    const std::uint64_t second = (kEvenBits ^ (evenStarts << 1)) & (high << 1);
    const std::uint64_t leads = high & ~second;
    // A second byte 0x40..0xFE but 0x7F completes a two-byte character, and a
    // lead byte is 0x81..0xFE; anything else (a four-byte character's digit
    // or a fault) is looked at byte by byte.
    const std::uint64_t trail = Mask64(p, [](__m128i b) {
      const __m128i atLeast40 = _mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8(0x40)), b);
      const __m128i is7F = _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F));
      const __m128i isFF = _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xFF)));
      return _mm_andnot_si128(_mm_or_si128(is7F, isFF), atLeast40);
    });
    const std::uint64_t badLead = Mask64(p, [](__m128i b) {
      return _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0x80))),
                          _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xFF))));
    });
    if ((leads & badLead) != 0) return false;
    // The last byte's second byte lies in the next block, which begins at it.
    const bool carry = (leads >> 63) != 0;
    if ((second & ~trail) != 0) {
      const unsigned char* q = p;
      while (q < p + 64) {
        const std::size_t n = Gb18030Length(q, end);
        if (n == 0) return false;
        q += n;
      }
      p = q;
    } else {
      p += carry ? 63 : 64;
    }
  }
#endif
  return IsGb18030Scalar(p, end);
}

std::string RepairGb18030(std::string gb) {
  auto p = reinterpret_cast<const unsigned char*>(gb.data());
  const auto begin = p;
  const auto end = p + gb.size();
  std::string repaired;
  const unsigned char* kept = begin;  // start of what is still to be copied
  while (p < end) {
    // One-byte and two-byte characters inline: they are nearly all there is.
    if (*p < 0x80) {
      ++p;
    } else if (end - p >= 2 && IsLead(p[0]) && p[1] >= 0x40 && p[1] != 0x7F && p[1] != 0xFF) {
      p += 2;
    } else if (const std::size_t n = Gb18030Length(p, end)) {
      p += n;
    } else {
      repaired.append(reinterpret_cast<const char*>(kept), static_cast<std::size_t>(p - kept));
      repaired.append(kGbReplacement);
      kept = ++p;
    }
  }
  if (kept == begin) return gb;  // nothing to repair, the common case
  repaired.append(reinterpret_cast<const char*>(kept), static_cast<std::size_t>(end - kept));
  return repaired;
}

std::string Gb18030ToUtf8(std::string_view gb) {
  static Iconv convert("UTF-8", "GB18030");
  // Two-byte characters by lead byte 0x81..0xFE and trail byte 0x40..0xFE.
  static std::vector<Bytes> pairs(126 * 191);
  std::string out;
  out.reserve(gb.size() + gb.size() / 2);
  auto p = reinterpret_cast<const unsigned char*>(gb.data());
  const auto end = p + gb.size();
  while (p < end) {
    const unsigned char* ascii = SkipAscii(p, end);
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ascii - p));
    if ((p = ascii) == end) break;
    const std::size_t n = Gb18030Length(p, end);
    if (n == 2) {
      Bytes& known = pairs[static_cast<std::size_t>(p[0] - 0x81) * 191 + (p[1] - 0x40)];
      if (known.size == 0) {
        known.size = static_cast<std::uint8_t>(convert.Convert(
            std::string_view(reinterpret_cast<const char*>(p), 2), known.data.data(), 4));
        if (known.size == 0) std::memcpy(known.data.data(), kReplacement.data(), known.size = 3);
      }
      out.append(known.data.data(), known.size);
      p += 2;
    } else if (n == 4) {
      char bytes[4];
      const std::size_t size = convert.Convert(
          std::string_view(reinterpret_cast<const char*>(p), 4), bytes, sizeof bytes);
      out.append(size ? std::string_view(bytes, size) : kReplacement);
      p += 4;
    } else {
      out.append(kReplacement);
      ++p;
    }
  }
  return out;
}

}  // namespace vormaline::tools
