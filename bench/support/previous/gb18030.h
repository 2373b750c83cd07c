#pragma once

// GB18030 (a superset of GBK) to UTF-8 and back, from the program's own table,
// the same on every platform. A settings file with a byte-order mark is in
// Unicode while the program's texts are GBK; this is the bridge.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vormaline::previous_gb18030 {

// Both directions treat what they cannot convert alike: each byte at which no
// character (or no character of the other side) begins becomes "?", and the
// conversion goes on at the next byte; a character cut off by the end of the
// text becomes one "?" and ends it. This is what the C library's converter,
// called byte by byte past each failure, gives, and what files written
// before kept. Text shown on screen marks those places with `replacement`
// (U+FFFD) instead, so that they do not pass for a typed "?".
std::string ToUtf8(std::string_view gb, std::string_view replacement = "?");
std::string FromUtf8(std::string_view utf8);

// Strictly well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF) as GB18030; nothing when `utf8` is not well-formed or holds one
// of the few characters GB18030 as read here has no code for. Made for long
// texts: a file of names converted in one pass.
std::optional<std::string> FromWellFormedUtf8(std::string_view utf8);

// Length of the well-formed UTF-8 character at `p` (before `end`), or 0.
std::size_t StrictUtf8Length(const unsigned char* p, const unsigned char* end);

// Appends one code point as UTF-8. Surrogates are written like any other
// code point, so that a UTF-16 file's unpaired ones survive the round trip.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace vormaline::previous_gb18030
