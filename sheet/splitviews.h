#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "text/gb18030.h"

namespace vormaline {

namespace split_detail {

inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Whether `candidate` begins a character, by walking the characters from
// `boundary`, a known character start before it.
// The first character start after `candidate`, walking from `boundary`.
inline const char* StartAfter(const char* boundary, const char* candidate, const char* end) {
  auto p = reinterpret_cast<const unsigned char*>(boundary);
  const auto c = reinterpret_cast<const unsigned char*>(candidate);
  while (p <= c) p += gb18030::CharacterLength(p, reinterpret_cast<const unsigned char*>(end));
  return reinterpret_cast<const char*>(p);
}

inline bool WalksToStart(const char* boundary, const char* candidate, const char* end) {
  auto p = reinterpret_cast<const unsigned char*>(boundary);
  const auto c = reinterpret_cast<const unsigned char*>(candidate);
  while (p < c) p += gb18030::CharacterLength(p, reinterpret_cast<const unsigned char*>(end));
  return p == c;
}

// `candidate` lies at or after `boundary`, a known character start, and before
// `end`; no separator starts between them. A byte is taken into the character
// before it only as a two-byte code's trail byte (0x40 to 0xFE but 0x7F) or as
// part of a four-byte form (digits and lead bytes): CR and LF always begin a
// character. A trail byte is taken when the byte before it is a lead byte
// that begins a character. Before that lead byte lies a run of bytes of 0x80
// and above back to a byte below it, which ends a character; in the run,
// every byte but 0x80 and 0xFF (which stand alone) takes the next, so the
// run's length tells, when the run holds neither.
inline bool IsCharacterStart(const char* boundary, const char* candidate, const char* end) {
  if (candidate == boundary) return true;
  const auto c = static_cast<unsigned char>(*candidate);
  const auto before = static_cast<unsigned char>(candidate[-1]);
  const bool digit = c >= 0x30 && c <= 0x39;
  if (before < 0x80) {
    // Only a four-byte form's third byte follows a byte below 0x80.
    if (c >= 0x81 && c != 0xFF && before >= 0x30 && before <= 0x39)
      return WalksToStart(boundary, candidate, end);
    return true;
  }
  if (digit) return WalksToStart(boundary, candidate, end);
  if (c < 0x40 || c == 0x7F || c == 0xFF) return true;
  // Names end in two-byte characters as often as not: the run is found
  // eight bytes at a time, nearest byte first.
  const char* p = candidate;  // back to the run's first byte
  bool found = false;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    while (!found && p - boundary >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p - 8, 8);
      const int high = std::countl_one(word | ~kHighs) / 8;
      p -= high;
      found = high < 8;
    }
  }
  while (!found && p > boundary && IsLeadByte(p[-1])) --p;
  for (const char* q = p; q < candidate; ++q) {
    const auto b = static_cast<unsigned char>(*q);
    if (b == 0x80 || b == 0xFF) return WalksToStart(p, candidate, end);
  }
  return ((candidate - p) & 1) == 0;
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
    if (!IsCharacterStart(boundary, candidate, end)) {
      // A trail byte: the next byte begins a character. A four-byte form's
      // digit or lead byte: the walk finds where the form ends.
      const auto c = static_cast<unsigned char>(*candidate);
      boundary = (c >= 0x30 && c <= 0x39) || c >= 0x80 ? StartAfter(boundary, candidate, end)
                                                       : candidate + 1;
    } else if (!RestMatches(separator, candidate)) {
      boundary =
          candidate + gb18030::CharacterLength(reinterpret_cast<const unsigned char*>(candidate),
                                               reinterpret_cast<const unsigned char*>(end));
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
