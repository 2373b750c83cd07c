#pragma once

// The program's one conversion between its GBK byte texts and Unicode, from
// its own table, the same on every platform. GBK is read as GB18030, its
// superset, with what code page 936 programs write on top:
//
// - 0x80 is the euro sign, and a typed € is written as 0x80; A2E3 reads as €
//   too (files written before).
// - The private-use characters code page 936 gives two-byte codes (U+E78D and
//   23 more) are written with those codes; reading a code gives the character
//   GB18030-2022 assigns it, a standard one for 18 of them.
// - The four-byte forms earlier builds wrote for U+FE10–FE19 and U+9FB4–9FBB
//   read as those characters.
//
// Bytes that begin no character (0xFF, a lead byte without a valid trail
// byte, a four-byte form that stands for nothing) read as U+FFFD, one for each such byte, and the
// next byte is read afresh: such a byte never swallows a line end or a
// separator. Text that must come back byte for byte is kept beside its shown
// form (text/kepttext.h), never marked inside it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vormaline::gb18030 {

// GBK bytes as Unicode; U+FFFD for every byte that begins no character.
std::string ToUtf8(std::string_view gb);
std::u16string ToUtf16(std::string_view gb);

// Unicode as GBK bytes; every character has a code (GB18030's four-byte form
// for one GBK lacks). A byte of `utf8` that begins no well-formed character,
// and an unpaired surrogate of `utf16`, become U+FFFD's code.
std::string FromUtf8(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);

// Strictly well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF) as GBK bytes; nothing when `utf8` is not well-formed. Made for
// long texts: a file of names converted in one pass.
std::optional<std::string> FromWellFormedUtf8(std::string_view utf8);

// The same into `out`, which has room for WellFormedUtf8Room(utf8.size())
// bytes: the end of what was written, or null when `utf8` is not well-formed.
char* FromWellFormedUtf8(std::string_view utf8, char* out);
constexpr std::size_t WellFormedUtf8Room(std::size_t utf8Size) { return 2 * utf8Size + 2; }

// Whether `text` is strictly well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Whether the UTF-8 readers above may take long texts with AVX-512 where the
// processor has it, as they do unless told otherwise: tests try both ways.
void AllowWideReader(bool allowed);

// Whether reading `gb` and writing what was read gives `gb` again: false when
// it holds a byte that begins no character or a code that is read but not
// written (A2E3, the earlier four-byte forms).
bool RoundTrips(std::string_view gb);

// The length of the character at `p` (before `end`): 1 for a byte below 0x80
// and for a byte that begins no character, else 2 or 4. Splitting, pairing
// and the converter all cut characters by this one rule.
std::size_t CharacterLength(const unsigned char* p, const unsigned char* end);

// Length of the well-formed UTF-8 character at `p` (before `end`), or 0.
std::size_t StrictUtf8Length(const unsigned char* p, const unsigned char* end);

// Appends one code point as UTF-8. Surrogates are written like any other
// code point, so that a UTF-16 file's unpaired ones survive the round trip.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace vormaline::gb18030
