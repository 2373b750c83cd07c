#pragma once

// The pairing lines of a match sheet, written straight into a caller's buffer:
// the window keeps them in one string, the command line streams them out in
// chunks. Both go through this one routine, so that they cannot differ.

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sheet/splitviews.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vormaline {

// How a roster text separates its names. The roster box's text has CR LF
// between names; a roster file may end its lines with LF alone or with CR LF.
enum class LineEnds { kCrLf, kLfOrCrLf };

struct RosterLines {
  std::string_view text;
  LineEnds ends = LineEnds::kCrLf;
};

namespace pairing_detail {

// The first LF at or after `p`, or `end`. Names are a few bytes long, so the
// search is inline rather than a library call a name, and looks at sixteen
// bytes at once: a name of any usual length is then found without a loop
// whose count varies and so defeats the branch predictor.
inline const char* FindLf(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    if (found != 0) return p + std::countr_zero(found);
    p += 16;
  }
#else
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t x = word ^ (kOnes * '\n');
      // The lowest flagged byte is the first LF; flags above it may be false.
      const std::uint64_t found = (x - kOnes) & ~x & kHighs;
      if (found != 0) return p + (std::countr_zero(found) >> 3);
      p += 8;
    }
  }
#endif
  while (p < end && *p != '\n') ++p;
  return p;
}

// A line number and its mark 、, counted up. Up to eight digits, the digits
// are kept last first, one a byte, in one word held in a register: counting
// up changes that word, and writing the number out is one 8-byte store. Kept
// as bytes in memory, each line's copy of the number had to wait for the
// byte the count before had just changed to reach the cache (a store
// forwarding stall, a third of the time spent writing the lines).
class LineNumber {
 public:
  explicit LineNumber(std::uint64_t first = 1) : value_(first) {
    for (std::uint64_t v = first / 10; v != 0; v /= 10) {
      ++digits_;
      tenToDigits_ *= 10;
    }
    for (std::size_t k = 0; k < digits_ && k < 8; ++k, first /= 10)
      reversed_ |= (first % 10) << (8 * k);
  }

  // The most bytes Put writes.
  static constexpr std::size_t kRoom = 24;
  std::size_t size() const { return digits_ + 2; }

  // Writes the number and its mark at `out`, and up to kRoom bytes in all;
  // returns their end.
  char* Put(char* out) const {
    if (std::endian::native == std::endian::little && value_ < kFastLimit) {
      const std::uint64_t text =
          __builtin_bswap64(reversed_ | 0x3030303030303030ull) >> (64 - 8 * digits_);
      std::memcpy(out, &text, 8);
      out += digits_;
    } else {
      out = std::to_chars(out, out + 20, value_).ptr;
    }
    std::memcpy(out, "\xA1\xA2", 2);
    return out + 2;
  }

  void Increment() {
    if (++value_ == tenToDigits_) {
      ++digits_;
      tenToDigits_ *= 10;
    }
    // The last digits that are 9 become 0, and the digit before them one
    // more (a byte above the number's digits is 0, never 9).
    const int nines = std::countr_zero(reversed_ ^ 0x0909090909090909ull) / 8;
    reversed_ = nines < 8 ? ((reversed_ >> (8 * nines)) + 1) << (8 * nines) : 0;
  }

 private:
  static constexpr std::uint64_t kFastLimit = 100000000;  // nine digits

  std::uint64_t value_;
  std::uint64_t tenToDigits_ = 10;
  std::size_t digits_ = 1;
  std::uint64_t reversed_ = 0;  // while below kFastLimit
};

// Copies `n` bytes, the common short case as one fixed-size copy: `to` has
// room for 16 bytes and `from` is readable for 16 when `fromEnd` allows.
inline char* CopyName(char* to, const char* from, const char* fromEnd, std::size_t n) {
  if (n == 0) return to;  // `from` may be null then
  if (n <= 16 && fromEnd - from >= 16) {
    std::memcpy(to, from, 16);
  } else {
    std::memcpy(to, from, n);
  }
  return to + n;
}

}  // namespace pairing_detail

// The names of a roster text one at a time. No character takes CR or LF into
// it (a lead byte without a valid trail byte stands alone), so every line end
// splits, whatever bytes come before it. Empty names keep their place; a
// final separator adds no empty name.
class NameCursor {
 public:
  explicit NameCursor(RosterLines roster)
      : next_(roster.text.data()),
        end_(roster.text.data() + roster.text.size()),
        lfAlone_(roster.ends == LineEnds::kLfOrCrLf) {}

  // The next name as [begin, stop); false when there is none left.
  bool Next(const char*& begin, const char*& stop) {
    using pairing_detail::FindLf;
    if (next_ >= end_) return false;
    begin = next_;
    const char* from = next_;  // a known character start
    for (;;) {
      const char* lf = FindLf(from, end_);
      if (lf == end_) {
        stop = next_ = end_;
        return true;
      }
      // CR and LF always begin a character: no lead byte takes them.
      if (lf > from && lf[-1] == '\r') {
        stop = lf - 1;
        next_ = lf + 1;
        return true;
      }
      if (lfAlone_) {
        stop = lf;
        next_ = lf + 1;
        return true;
      }
      from = lf + 1;  // an LF alone, where only CR LF ends a line
    }
  }
  // Where the bytes readable behind the names given end.
  const char* readableEnd() const { return end_; }

 private:
  const char* next_;
  const char* end_;
  bool lfAlone_;
};

// Spare room a sink must give beyond a line's length, for fixed-size copies.
inline constexpr std::size_t kPairingLineSlack = 32;
static_assert(kPairingLineSlack >= pairing_detail::LineNumber::kRoom);

// Writes the pairing lines of two rosters' names, "N、first []VS[] second"
// with CR LF, for as many lines as the longer roster has names. Each roster
// gives its names as NameCursor does: `bool Next(const char*& begin, const
// char*& stop)`, and `const char* readableEnd()`, the end of the bytes that
// may be read behind the last name given (a short name is copied sixteen
// bytes at once). `sink` gives room: `char* Reserve(std::size_t n)` returns
// space for `n` bytes (a line's length plus kPairingLineSlack), and
// `Commit(char* end)` takes the line that ends there.
template <typename FirstNames, typename SecondNames, typename Sink>
void WritePairingNames(FirstNames& a, SecondNames& b, Sink& sink) {
  using namespace pairing_detail;
  constexpr std::string_view kPairing = " []VS[] ";
  LineNumber number;
  for (;;) {
    const char *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
    const bool hasFirst = a.Next(a0, a1);
    const bool hasSecond = b.Next(b0, b1);
    if (!hasFirst && !hasSecond) break;
    const std::size_t aSize = static_cast<std::size_t>(a1 - a0);
    const std::size_t bSize = static_cast<std::size_t>(b1 - b0);
    char* out =
        sink.Reserve(number.size() + aSize + kPairing.size() + bSize + 2 + kPairingLineSlack);
    out = number.Put(out);
    out = CopyName(out, a0, a.readableEnd(), aSize);
    std::memcpy(out, kPairing.data(), kPairing.size());
    out += kPairing.size();
    out = CopyName(out, b0, b.readableEnd(), bSize);
    std::memcpy(out, "\r\n", 2);
    sink.Commit(out + 2);
    number.Increment();
  }
}

// The same for two roster texts.
template <typename Sink>
void WritePairingLines(RosterLines first, RosterLines second, Sink& sink) {
  NameCursor a(first), b(second);
  WritePairingNames(a, b, sink);
}

}  // namespace vormaline
