#include "text/gb18030.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define VORMALINE_WIDE_READER 1
#endif

namespace vormaline::gb18030 {
namespace {

#include "text/gb18030_table.inc"

constexpr size_t kTrailsPerLead = 190;
constexpr size_t kTwoByteCodes = 126 * kTrailsPerLead;
static_assert(sizeof kTwoByte / sizeof kTwoByte[0] == kTwoByteCodes + 1);

// Linear number of the first four-byte code beyond U+FFFF, 90 30 81 30.
constexpr uint32_t kSupplementaryLinear = ((0x90 - 0x81) * 10) * 1260;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEuro = 0x20AC;

// The private-use characters that code page 936 writes with two-byte codes.
// Eighteen of those codes now stand for standard characters (the table's),
// the six left without one in the table still stand for their private-use
// character.
struct PrivateUseCode {
  uint16_t code;
  char16_t unicode;
};
constexpr PrivateUseCode kPrivateUseCodes[] = {
    {0xA6D9, 0xE78D}, {0xA6DA, 0xE78E}, {0xA6DB, 0xE78F}, {0xA6DC, 0xE790}, {0xA6DD, 0xE791},
    {0xA6DE, 0xE792}, {0xA6DF, 0xE793}, {0xA6EC, 0xE794}, {0xA6ED, 0xE795}, {0xA6F3, 0xE796},
    {0xFE51, 0xE816}, {0xFE52, 0xE817}, {0xFE53, 0xE818}, {0xFE59, 0xE81E}, {0xFE61, 0xE826},
    {0xFE66, 0xE82B}, {0xFE67, 0xE82C}, {0xFE6C, 0xE831}, {0xFE6D, 0xE832}, {0xFE76, 0xE83B},
    {0xFE7E, 0xE843}, {0xFE90, 0xE854}, {0xFE91, 0xE855}, {0xFEA0, 0xE864},
};

// Four-byte forms that earlier builds wrote and that now have a two-byte
// code: read as their characters, never written.
struct OldFourByteRun {
  uint32_t linear;
  char16_t unicode;
  uint32_t length;
};
constexpr uint32_t Linear(int a, int b, int c, int d) {
  return static_cast<uint32_t>((((a - 0x81) * 10 + (b - 0x30)) * 126 + (c - 0x81)) * 10 +
                               (d - 0x30));
}
constexpr OldFourByteRun kOldFourByteRuns[] = {
    {Linear(0x82, 0x35, 0x90, 0x37), 0x9FB4, 8},   // 82 35 90 37 … 82 35 91 34
    {Linear(0x84, 0x31, 0x82, 0x36), 0xFE10, 10},  // 84 31 82 36 … 84 31 83 35
};

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// The character of the two-byte code at `p`, lead and trail byte known valid.
char32_t TwoByteCharacter(const unsigned char* p) {
  const size_t index = (p[0] - 0x81u) * kTrailsPerLead + (p[1] - 0x40u) - (p[1] > 0x7F);
  if (const char16_t u = kTwoByte[index]; u != 0) return u;
  const uint16_t code = static_cast<uint16_t>(p[0] << 8 | p[1]);
  for (const PrivateUseCode& c : kPrivateUseCodes) {
    if (c.code == code) return c.unicode;
  }
  return kReplacement;  // not reached: the table leaves only those codes open
}

// The character of a four-byte form by its linear number; 0 for none.
char32_t FourByteCharacter(uint32_t linear, bool& exact) {
  if (linear >= kSupplementaryLinear) {
    const uint32_t cp = 0x10000 + (linear - kSupplementaryLinear);
    return cp > 0x10FFFF ? 0 : cp;
  }
  // The last run starting at or before `linear`.
  const auto run =
      std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), linear,
                       [](uint32_t value, const FourByteRun& r) { return value < r.linear; });
  if (run != std::begin(kFourByteRuns)) {
    const FourByteRun& r = *(run - 1);
    if (linear < uint32_t{r.linear} + r.length)
      return static_cast<char32_t>(r.unicode + (linear - r.linear));
  }
  for (const OldFourByteRun& r : kOldFourByteRuns) {
    if (linear >= r.linear && linear < r.linear + r.length) {
      exact = false;
      return static_cast<char32_t>(r.unicode + (linear - r.linear));
    }
  }
  return 0;
}

struct Decoded {
  char32_t cp;    // kReplacement when no character begins here
  size_t length;  // bytes taken: 1 when no character begins here
  bool exact;     // whether writing `cp` gives these bytes back
};

// The one reading rule for a character at `p`, which is before `end`.
inline Decoded Decode(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1, true};
  if (lead == 0x80) return {kEuro, 1, true};
  const ptrdiff_t left = end - p;
  if (lead != 0xFF && left >= 2) {
    if (IsTrail(p[1])) {
      if (lead == 0xA2 && p[1] == 0xE3) return {kEuro, 2, false};
      return {TwoByteCharacter(p), 2, true};
    }
    if (left >= 4 && IsDigit(p[1]) && IsLead(p[2]) && IsDigit(p[3])) {
      bool exact = true;
      if (const char32_t cp = FourByteCharacter(Linear(p[0], p[1], p[2], p[3]), exact))
        return {cp, 4, exact};
    }
  }
  return {kReplacement, 1, false};
}

// The way back, worked out from the same table while compiling, so that a
// short run of the program pays nothing for it: the code of every character
// of the Basic Multilingual Plane that has one of one or two bytes, its bytes
// in the order written (first | second << 8), else 0. A two-byte code's
// second byte is never 0, so a value above 0xFF is a two-byte code.
struct TwoByteCodes {
  uint16_t code[0x10000 + 1];  // one more: a gathering reader reads four bytes an entry
};

constexpr TwoByteCodes MakeTwoByteCodes() {
  TwoByteCodes t{};
  for (size_t index = 0; index < kTwoByteCodes; ++index) {
    const char16_t u = kTwoByte[index];
    if (u == 0) continue;
    const uint32_t lead = 0x81 + static_cast<uint32_t>(index / kTrailsPerLead);
    uint32_t trail = 0x40 + static_cast<uint32_t>(index % kTrailsPerLead);
    if (trail >= 0x7F) ++trail;
    t.code[u] = static_cast<uint16_t>(lead | trail << 8);
  }
  for (const FourByteRun& r : kFourByteRuns) {
    for (uint32_t k = 0; k < r.length; ++k) t.code[r.unicode + k] = 0;
  }
  for (const PrivateUseCode& c : kPrivateUseCodes)
    t.code[c.unicode] = static_cast<uint16_t>(c.code >> 8 | (c.code & 0xFF) << 8);
  t.code[kEuro] = 0x80;  // the one byte 0x80
  for (uint16_t c = 0; c < 0x80; ++c) t.code[c] = c;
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

void PutFourByte(uint32_t linear, char* out) {
  out[3] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  out[2] = static_cast<char>(0x81 + linear % 126);
  linear /= 126;
  out[1] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  out[0] = static_cast<char>(0x81 + linear);
}

// Writes the code of `cp` (a scalar value, no surrogate) at `out`; its length.
inline size_t Encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x10000) {
    if (const uint16_t code = kTwoByteCodesOf.code[cp]; code != 0) {
      if (code < 0x100) {
        out[0] = static_cast<char>(code);
        return 1;
      }
      out[0] = static_cast<char>(code & 0xFF);
      out[1] = static_cast<char>(code >> 8);
      return 2;
    }
    // The last run starting at or before `cp`; every character without a
    // two-byte code lies in one.
    const auto run =
        std::upper_bound(kRunsByCharacter.begin(), kRunsByCharacter.end(), cp,
                         [](char32_t value, const FourByteRun& r) { return value < r.unicode; });
    const FourByteRun& r = *(run - 1);
    PutFourByte(r.linear + static_cast<uint32_t>(cp - r.unicode), out);
    return 4;
  }
  PutFourByte(kSupplementaryLinear + static_cast<uint32_t>(cp - 0x10000), out);
  return 4;
}

// Every code point but the surrogates has a code: checked once here, so that
// Encode needs no failure path.
constexpr bool EveryCharacterHasACode() {
  size_t inRuns = 0;
  for (const FourByteRun& r : kFourByteRuns) inRuns += r.length;
  size_t twoByte = 0;
  for (uint32_t u = 0x80; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    if (kTwoByteCodesOf.code[u] != 0) ++twoByte;
  }
  return twoByte + inRuns == 0x10000 - 0x80 - 0x800;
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

// The next byte at or after `p` that is not ASCII, eight bytes at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

char* PutUtf8(char32_t cp, char* o) {
  if (cp < 0x80) {
    *o++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *o++ = static_cast<char>(0xC0 | (cp >> 6));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (cp >> 12));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (cp >> 18));
    *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return o;
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

static_assert(EveryCharacterHasACode());

size_t CharacterLength(const unsigned char* p, const unsigned char* end) {
  return Decode(p, end).length;
}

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

namespace {

// Whether a block of 64 bytes holds only ASCII and three-byte characters,
// by its masks (one bit a byte: 0x80 or above, the first byte of a
// three-byte character, a continuing byte, a byte that makes a bad form).
// The blocks of a text follow each other 64 bytes apart whatever they hold,
// so that the next block's bytes are read while this one is still checked:
// `carry` has the bits of this block's first bytes that continue a character
// begun before it, and becomes the next block's; `next` has those of the two
// bytes behind the block that continue a character, which a character begun
// in its last two bytes needs.
inline bool WellFormedBlock(uint64_t high, uint64_t lead3, uint64_t cont, uint64_t bad,
                            unsigned next, uint64_t& carry) {
  const uint64_t out = lead3 >> 62 | lead3 >> 63;  // continued behind the block
  if ((lead3 | cont) != high || cont != (lead3 << 1 | lead3 << 2 | carry) || bad != 0 ||
      (out & ~uint64_t{next}) != 0)
    return false;
  carry = out;
  return true;
}

// The bits of the two bytes behind the block at `p` that continue a character.
inline unsigned NextContinue(const unsigned char* p) {
  return static_cast<unsigned>((p[64] & 0xC0) == 0x80) |
         static_cast<unsigned>((p[65] & 0xC0) == 0x80) << 1;
}

// What the 64 bytes of a block are, one bit a byte; the reader and the
// checker take the same masks.
struct BlockMasks {
  uint64_t high = 0;   // 0x80 or above
  uint64_t lead3 = 0;  // begins a three-byte character
  uint64_t cont = 0;   // continues a character
  uint64_t bad = 0;    // E0 before 80 to 9F (overlong), ED before A0 to BF (surrogate)

  bool WellFormed(const unsigned char* p, uint64_t& carry) const {
    return WellFormedBlock(high, lead3, cont, bad, NextContinue(p), carry);
  }
};

#if defined(__SSE2__)
// The block's masks, and for every byte the table index of a character
// beginning there, were it ASCII or three bytes long.
struct BlockView {
  BlockMasks masks;
  alignas(16) uint16_t index[64];
};

inline uint64_t Bits(__m128i test, int at) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(test))) << at;
}

// Adds the sixteen bytes `b0`, the block's bytes from `at`, to `m`; `b1`
// holds the bytes one further on.
inline void AddMasks(__m128i b0, __m128i b1, int at, BlockMasks& m) {
  m.high |= Bits(b0, at);
  m.lead3 |= Bits(_mm_cmpeq_epi8(_mm_and_si128(b0, _mm_set1_epi8(static_cast<char>(0xF0))),
                                 _mm_set1_epi8(static_cast<char>(0xE0))),
                  at);
  m.cont |= Bits(_mm_cmpeq_epi8(_mm_and_si128(b0, _mm_set1_epi8(static_cast<char>(0xC0))),
                                _mm_set1_epi8(static_cast<char>(0x80))),
                 at);
  const __m128i nextBelowA0 =
      _mm_cmpeq_epi8(_mm_min_epu8(b1, _mm_set1_epi8(static_cast<char>(0x9F))), b1);
  const __m128i e0 = _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xE0)));
  const __m128i ed = _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xED)));
  m.bad |=
      Bits(_mm_or_si128(_mm_and_si128(e0, nextBelowA0), _mm_andnot_si128(nextBelowA0, ed)), at);
}

// The index of the eight characters beginning at the bytes of `b0`'s lanes,
// `b1` and `b2` holding the bytes one and two further on, widened to 16 bits.
inline __m128i Indexes(__m128i b0, __m128i b1, __m128i b2) {
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, _mm_set1_epi16(0x0F)), 12),
                                _mm_slli_epi16(_mm_and_si128(b1, _mm_set1_epi16(0x3F)), 6)),
                   _mm_and_si128(b2, _mm_set1_epi16(0x3F)));
  const __m128i ascii = _mm_cmplt_epi16(b0, _mm_set1_epi16(0x80));
  return _mm_or_si128(_mm_and_si128(ascii, b0), _mm_andnot_si128(ascii, three));
}

// Reads `p`'s 66 bytes: 64 for the block, two more for a character beginning
// in its last bytes.
inline void View(const unsigned char* p, BlockView& v) {
  const __m128i zero = _mm_setzero_si128();
  for (int at = 0; at < 64; at += 16) {
    auto load = [&](int k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + k));
    };
    const __m128i b0 = load(0), b1 = load(1), b2 = load(2);
    AddMasks(b0, b1, at, v.masks);
    _mm_store_si128(reinterpret_cast<__m128i*>(v.index + at),
                    Indexes(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero),
                            _mm_unpacklo_epi8(b2, zero)));
    _mm_store_si128(reinterpret_cast<__m128i*>(v.index + at + 8),
                    Indexes(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero),
                            _mm_unpackhi_epi8(b2, zero)));
  }
}

// Reads the 64 bytes at `p` (66 bytes readable) when they hold only ASCII and
// three-byte characters with one- or two-byte codes, the whole of most
// Chinese names, and writes the characters that begin there; false, with
// `carry` and `o` left alone, otherwise. Every character's table index is
// worked out for all 64 bytes at once, so that what is left a character is
// a table look-up: names mix one-byte and three-byte characters at random,
// which a loop asking byte by byte pays for in mispredicted branches and in
// loads that wait on each other.
inline bool ReadBlock(const unsigned char* p, uint64_t& carry, char*& o) {
  BlockView v;
  View(p, v);
  uint64_t nextCarry = carry;
  if (!v.masks.WellFormed(p, nextCarry)) return false;
  uint64_t starts = ~v.masks.cont;
  char* w = o;
  // A surrogate or a character of a four-byte code has no entry: 0.
  uint16_t least = 0xFFFF;
  while (starts != 0) {
    const uint16_t code = kTwoByteCodesOf.code[v.index[__builtin_ctzll(starts)]];
    starts &= starts - 1;
    least = std::min(least, code);
    std::memcpy(w, &code, 2);         // little-endian: the first byte first
    w += 1 + ((0xFFu - code) >> 31);  // 2 for a two-byte code, without a branch
  }
  if (least == 0) return false;
  carry = nextCarry;
  o = w;
  return true;
}

// Whether the 64 bytes at `p` (66 bytes readable) hold only ASCII and
// well-formed three-byte characters, the whole of most roster files, as
// WellFormedBlock takes `carry`. The same masks as ReadBlock, without its
// table look-ups: a file is checked whole before any of it is used.
inline bool CheckBlock(const unsigned char* p, uint64_t& carry) {
  BlockMasks m;
  for (int at = 0; at < 64; at += 16) {
    AddMasks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1)), at, m);
  }
  return m.WellFormed(p, carry);
}

#endif

#if defined(VORMALINE_WIDE_READER)
#define VORMALINE_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2,popcnt")))

// ReadBlock and CheckBlock with AVX-512, where the processor has it (asked
// at run time: the program is built for any x86-64). The reader packs the
// block's characters together and gathers their codes sixteen at a time, so
// that no step is left a character, where ReadBlock spends most of its time.

// Word indexes for moving 16-bit values between words and double words.
struct WideShuffles {
  alignas(64) uint16_t widenLow[32];   // words 0-15 to double words
  alignas(64) uint16_t widenHigh[32];  // words 16-31 to double words
  alignas(64) uint16_t narrow[32];     // the low words of two vectors' double words
};
constexpr WideShuffles kWideShuffles = [] {
  WideShuffles s{};
  for (uint16_t k = 0; k < 16; ++k) {
    s.widenLow[2 * k] = k;
    s.widenHigh[2 * k] = static_cast<uint16_t>(16 + k);
    s.narrow[k] = static_cast<uint16_t>(2 * k);
    s.narrow[16 + k] = static_cast<uint16_t>(32 + 2 * k);
  }
  return s;
}();

// The table index of a character beginning at each of the 32 bytes at `p`,
// were it ASCII or three bytes long.
VORMALINE_WIDE inline __m512i Indexes32(const unsigned char* p) {
  auto widen = [p](int k) VORMALINE_WIDE {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k)));
  };
  const __m512i c0 = widen(0), c1 = widen(1), c2 = widen(2);
  const __m512i three = _mm512_or_si512(
      _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(c0, _mm512_set1_epi16(0x0F)), 12),
                      _mm512_slli_epi16(_mm512_and_si512(c1, _mm512_set1_epi16(0x3F)), 6)),
      _mm512_and_si512(c2, _mm512_set1_epi16(0x3F)));
  const __mmask32 ascii = _mm512_cmplt_epu16_mask(c0, _mm512_set1_epi16(0x80));
  return _mm512_mask_blend_epi16(ascii, three, c0);
}

// Writes the codes of the characters at `starts` among the 32 indexes at
// `w`: false when one has none of one or two bytes.
VORMALINE_WIDE inline bool WriteCodes32(__m512i index, uint32_t starts, char*& w) {
  const int n = __builtin_popcount(starts);
  const __m512i packed = _mm512_maskz_compress_epi16(starts, index);
  const auto* table = reinterpret_cast<const int*>(kTwoByteCodesOf.code);
  auto gather = [&](const uint16_t* widen) VORMALINE_WIDE {
    const __m512i at = _mm512_maskz_permutexvar_epi16(
        0x55555555u, _mm512_load_si512(reinterpret_cast<const __m512i*>(widen)), packed);
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, at, table, 2);
  };
  const __m512i low = gather(kWideShuffles.widenLow);
  const __m512i high = n > 16 ? gather(kWideShuffles.widenHigh) : _mm512_setzero_si512();
  const __m512i codes = _mm512_permutex2var_epi16(
      low, _mm512_load_si512(reinterpret_cast<const __m512i*>(kWideShuffles.narrow)), high);
  const __mmask32 valid = static_cast<__mmask32>((uint64_t{1} << n) - 1);
  if (_mm512_mask_cmpeq_epi16_mask(valid, codes, _mm512_setzero_si512()) != 0) return false;
  const __mmask32 two = _mm512_mask_cmpgt_epu16_mask(valid, codes, _mm512_set1_epi16(0xFF));
  const uint64_t bytes =
      _pdep_u64(valid, 0x5555555555555555ull) | _pdep_u64(two, 0xAAAAAAAAAAAAAAAAull);
  _mm512_storeu_si512(w, _mm512_maskz_compress_epi8(bytes, codes));
  w += __builtin_popcountll(bytes);
  return true;
}

// The masks of the 64 bytes at `p` (65 readable).
VORMALINE_WIDE inline BlockMasks MasksWide(const unsigned char* p) {
  const __m512i b0 = _mm512_loadu_si512(p);
  const __m512i b1 = _mm512_loadu_si512(p + 1);
  BlockMasks m;
  m.high = _mm512_movepi8_mask(b0);
  m.lead3 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(b0, _mm512_set1_epi8(static_cast<char>(0xF0))),
                                   _mm512_set1_epi8(static_cast<char>(0xE0)));
  m.cont = _mm512_cmpeq_epi8_mask(_mm512_and_si512(b0, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                  _mm512_set1_epi8(static_cast<char>(0x80)));
  const uint64_t nextBelowA0 =
      _mm512_cmplt_epu8_mask(b1, _mm512_set1_epi8(static_cast<char>(0xA0)));
  m.bad = (_mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8(static_cast<char>(0xE0))) & nextBelowA0) |
          (_mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8(static_cast<char>(0xED))) & ~nextBelowA0);
  return m;
}

// ReadBlock's contract; up to 96 bytes at `o` may be written over.
VORMALINE_WIDE bool ReadBlockWide(const unsigned char* p, uint64_t& carry, char*& o) {
  const BlockMasks m = MasksWide(p);
  uint64_t nextCarry = carry;
  if (!m.WellFormed(p, nextCarry)) return false;
  const uint64_t starts = ~m.cont;
  char* w = o;
  if (!WriteCodes32(Indexes32(p), static_cast<uint32_t>(starts), w) ||
      !WriteCodes32(Indexes32(p + 32), static_cast<uint32_t>(starts >> 32), w))
    return false;
  carry = nextCarry;
  o = w;
  return true;
}

// CheckBlock's contract.
VORMALINE_WIDE bool CheckBlockWide(const unsigned char* p, uint64_t& carry) {
  return MasksWide(p).WellFormed(p, carry);
}
#endif

std::atomic<bool> wideReaderAllowed{true};

#if defined(VORMALINE_WIDE_READER)
// Asked of the processor itself rather than through __builtin_cpu_supports,
// whose start-up code asks it some twenty questions in every run of the
// program; in a virtual machine each is a trip to the host.
bool ProcessorHasWideReader() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return false;
  // The system keeps the AVX-512 registers: XMM, YMM, opmask and ZMM state.
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 0xE6) != 0xE6) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 && (b & bit_BMI2) != 0 &&
         (c & bit_AVX512VBMI2) != 0;
}
#endif

bool UseWideReader() {
#if defined(VORMALINE_WIDE_READER)
  static const bool has = ProcessorHasWideReader();
  return has && wideReaderAllowed.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

// A long text is read a page ahead of use. A file's pages lie anywhere in
// memory, and the processor's own prefetcher stops at the end of each: a
// roster read from the system's cache took three times as long to check as
// one just read.
inline void ReadAhead(const unsigned char* p) { __builtin_prefetch(p + 4096); }

// Converts from `p` until `stop` (a character may run past it, never past
// `end`); false at a byte that begins no well-formed character.
template <bool kWide>
bool ConvertWellFormedWith(const unsigned char*& p, const unsigned char* stop,
                           const unsigned char* end, char*& o) {
  constexpr std::ptrdiff_t kBlock = 64;
  uint64_t carry = 0;  // the bytes at `p` that continue a character written already
  while (p < stop) {
    if (end - p >= kBlock + 2) {
      ReadAhead(p);
#if defined(VORMALINE_WIDE_READER)
      if constexpr (kWide) {
        if (ReadBlockWide(p, carry, o)) {
          p += kBlock;
          continue;
        }
      }
#endif
#if defined(__SSE2__)
      if constexpr (!kWide) {
        if (ReadBlock(p, carry, o)) {
          p += kBlock;
          continue;
        }
      }
#endif
    }
    p += std::popcount(carry);
    carry = 0;
    // A block's worth, one character at a time.
    const auto blockEnd = p + std::min(kBlock, end - p);
    while (p < blockEnd) {
      if (*p < 0x80) {
        *o++ = static_cast<char>(*p++);
        continue;
      }
      const size_t length = StrictUtf8Length(p, end);
      if (length == 0) return false;
      o += Encode(Utf8Value(p, length), o);
      p += length;
    }
  }
  p += std::popcount(carry);
  return true;
}

bool ConvertWellFormed(const unsigned char*& p, const unsigned char* stop, const unsigned char* end,
                       char*& o) {
  return UseWideReader() ? ConvertWellFormedWith<true>(p, stop, end, o)
                         : ConvertWellFormedWith<false>(p, stop, end, o);
}

}  // namespace

namespace {

template <bool kWide>
bool IsUtf8With(std::string_view text) {
  auto p = Bytes(text);
  const auto end = p + text.size();
  uint64_t carry = 0;  // the bytes at `p` that continue a character checked already
  while (p < end) {
    if (end - p >= 66) {
      ReadAhead(p);
#if defined(VORMALINE_WIDE_READER)
      if constexpr (kWide) {
        if (CheckBlockWide(p, carry)) {
          p += 64;
          continue;
        }
      }
#endif
#if defined(__SSE2__)
      if constexpr (!kWide) {
        if (CheckBlock(p, carry)) {
          p += 64;
          continue;
        }
      }
#endif
    }
    p += std::popcount(carry);
    carry = 0;
    // A block's worth, one character at a time.
    const auto blockEnd = p + std::min<std::ptrdiff_t>(64, end - p);
    while (p < blockEnd) {
      const size_t n = *p < 0x80 ? 1 : StrictUtf8Length(p, end);
      if (n == 0) return false;
      p += n;
    }
  }
  return true;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  return UseWideReader() ? IsUtf8With<true>(text) : IsUtf8With<false>(text);
}

void AllowWideReader(bool allowed) { wideReaderAllowed = allowed; }

char* FromWellFormedUtf8(std::string_view utf8, char* out) {
  auto p = Bytes(utf8);
  const auto end = p + utf8.size();
  return ConvertWellFormed(p, end, end, out) ? out : nullptr;
}

std::optional<std::string> FromWellFormedUtf8(std::string_view utf8) {
  // A character takes at most twice as many bytes in GB18030 as in UTF-8 (two
  // UTF-8 bytes can become four), so the output is written through a pointer
  // into a buffer of that size, cut to length at the end. The buffer is sized
  // a slice of input at a time, so that only pages written are touched.
  std::string out;
  out.reserve(utf8.size() * 2);
  size_t used = 0;
  auto p = Bytes(utf8);
  const auto end = p + utf8.size();
  while (p < end) {
    constexpr std::ptrdiff_t kSlice = 1 << 15;
    // A block may run a block and a character past the slice's end.
    const auto stop = p + std::min(end - p, kSlice);
    const size_t need = used + 2 * static_cast<size_t>(stop - p + 64 + 4);
    if (out.size() < need) out.resize(std::max(need, std::min(out.capacity(), need + 2 * kSlice)));
    char* o = out.data() + used;
    if (!ConvertWellFormed(p, stop, end, o)) return std::nullopt;
    used = static_cast<size_t>(o - out.data());
  }
  out.resize(used);
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(PutUtf8(cp, bytes) - bytes));
}

std::string ToUtf8(std::string_view gb) {
  // At most three bytes out for one in (a byte that is no character becomes
  // U+FFFD): written through a pointer into a buffer sized a slice of input
  // at a time, so that only pages written are touched, and cut to length at
  // the end.
  std::string out;
  size_t used = 0;
  auto p = Bytes(gb);
  const auto end = p + gb.size();
  while (p < end) {
    constexpr std::ptrdiff_t kSlice = 1 << 15;
    const auto stop = p + std::min(end - p, kSlice);
    // A character may run up to three bytes past the slice's end.
    const size_t need = used + 3 * static_cast<size_t>(stop - p + 3);
    if (out.size() < need) out.resize(std::max(need, std::min(2 * out.size(), need + 3 * kSlice)));
    char* o = out.data() + used;
    while (p < stop) {
      if (*p < 0x80) {
        *o++ = static_cast<char>(*p++);
        continue;
      }
      const Decoded d = Decode(p, end);
      o = PutUtf8(d.cp, o);
      p += d.length;
    }
    used = static_cast<size_t>(o - out.data());
  }
  out.resize(used);
  return out;
}

std::u16string ToUtf16(std::string_view gb) {
  // At most one unit a byte: a four-byte form beyond U+FFFF gives two.
  std::u16string out(gb.size(), u'\0');
  char16_t* o = out.data();
  auto p = Bytes(gb);
  const auto end = p + gb.size();
  while (p < end) {
    if (*p < 0x80) {
      *o++ = *p++;
      continue;
    }
    const Decoded d = Decode(p, end);
    if (d.cp < 0x10000) {
      *o++ = static_cast<char16_t>(d.cp);
    } else {
      *o++ = static_cast<char16_t>(0xD800 + ((d.cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((d.cp - 0x10000) & 0x3FF));
    }
    p += d.length;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out(utf8.size() * 4, '\0');
  char* o = out.data();
  auto p = Bytes(utf8);
  const auto end = p + utf8.size();
  while (p < end) {
    if (*p < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
    }
    const size_t length = StrictUtf8Length(p, end);
    if (length == 0) {
      o += Encode(kReplacement, o);
      ++p;
      continue;
    }
    o += Encode(Utf8Value(p, length), o);
    p += length;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string FromUtf16(std::u16string_view utf16) {
  // At most four bytes for a unit: one that stands for U+FFFD.
  std::string out(utf16.size() * 4, '\0');
  char* o = out.data();
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u < 0xE000) {
      if (u < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (utf16[++i] - 0xDC00u);
      } else {
        u = kReplacement;
      }
    }
    o += Encode(u, o);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

bool RoundTrips(std::string_view gb) {
  auto p = Bytes(gb);
  const auto end = p + gb.size();
  while ((p = SkipAscii(p, end)) < end) {
    const Decoded d = Decode(p, end);
    if (!d.exact) return false;
    p += d.length;
  }
  return true;
}

}  // namespace vormaline::gb18030
