#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace vormaline {

namespace split_detail {

inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// `candidate` lies at or after `boundary`, a known character start, and no
// separator starts between them. It is a character start itself when the run of
// lead-range bytes right before it (back to `boundary`) has even length: a byte
// below 0x80 always ends a character, and behind it the high bytes pair up.
inline bool IsCharacterStart(const char* boundary, const char* candidate) {
  if (candidate == boundary || !IsLeadByte(candidate[-1])) return true;
  // Names end in two-byte characters as often as not: the run is counted
  // eight bytes at a time, nearest byte first.
  const char* p = candidate;
  std::size_t run = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    while (p - boundary >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p - 8, 8);
      const int high = std::countl_one(word | ~kHighs) / 8;
      run += static_cast<std::size_t>(high);
      if (high < 8) return (run & 1) == 0;
      p -= 8;
    }
  }
  while (p > boundary && IsLeadByte(p[-1])) {
    --p;
    ++run;
  }
  return (run & 1) == 0;
}

// The first byte is known to match; a plain loop, since the separators are one
// or two bytes and a library call costs more than the comparison.
inline bool RestMatches(std::string_view separator, const char* candidate) {
  for (std::size_t i = 1; i < separator.size(); ++i)
    if (candidate[i] != separator[i]) return false;
  return true;
}

// The next separator at or after `from` (a character start) that itself starts
// a character; null when there is none. memchr finds the candidates for the
// separator's first byte; only those at a character start are compared, so
// the second byte of a two-byte character never splits.
inline const char* NextSeparator(const char* from, const char* end, std::string_view separator) {
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(separator.size());
  const char* boundary = from;
  while (end - boundary >= m) {
    const char* candidate = static_cast<const char*>(
        std::memchr(boundary, separator.front(), static_cast<std::size_t>(end - boundary - m + 1)));
    if (candidate == nullptr) return nullptr;
    if (!IsCharacterStart(boundary, candidate)) {
      boundary = candidate + 1;  // it was the second byte of a character
    } else if (!RestMatches(separator, candidate)) {
      boundary = candidate + (IsLeadByte(*candidate) ? 2 : 1);
    } else {
      return candidate;
    }
  }
  return nullptr;
}

// The members of a text one at a time, by the same rule as SplitText without a
// maximum.
class MemberCursor {
 public:
  MemberCursor(std::string_view text, std::string_view separator)
      : next_(text.data()), end_(text.data() + text.size()), separator_(separator) {}

  // The next member, or false when the text has none left.
  bool Next(std::string_view& member) {
    if (next_ >= end_) return false;
    const char* found = separator_.empty() ? nullptr : NextSeparator(next_, end_, separator_);
    const char* memberEnd = found ? found : end_;
    member = std::string_view(next_, static_cast<std::size_t>(memberEnd - next_));
    next_ = found ? found + separator_.size() : end_;
    return true;
  }

 private:
  const char* next_;
  const char* end_;
  std::string_view separator_;
};

// One forward pass over `text`, calling `emit` with each member in order.
template <typename Emit>
void ScanMembers(std::string_view text, std::string_view separator, std::optional<int> maximum,
                 Emit&& emit) {
  int remaining = maximum ? *maximum : 0;
  if (maximum && remaining <= 0) return;
  MemberCursor cursor(text, separator);
  std::string_view member;
  while (cursor.Next(member)) {
    emit(member);
    if (maximum && --remaining == 0) return;
  }
}

}  // namespace split_detail

}  // namespace vormaline
