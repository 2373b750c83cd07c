#pragma once

// UTF-8 (the command line's and most files' encoding here) and the sheet's
// GB18030 bytes: to GB18030 by the program's own table, which gives what
// glibc's iconv gives, without loading a converter; back by iconv. GBK text
// is GB18030 text, and a character GBK lacks keeps its four-byte GB18030
// form, as in the window.

#include <optional>
#include <string>
#include <string_view>

namespace vormaline::tools {

// Strictly well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// The GB18030 bytes of well-formed UTF-8 (every Unicode character has a
// GB18030 form); nothing when `utf8` is not well-formed, found in the same pass.
std::optional<std::string> Utf8ToGb18030(std::string_view utf8);

// Whether every byte of `gb` belongs to a GB18030 character, so that
// RepairGb18030 would leave it as it is.
bool IsGb18030(std::string_view gb);

// `gb` with every byte that begins no GB18030 character (a stray 0x80 or 0xFF,
// a lead byte without its trail) replaced by U+FFFD, as the window reads such
// text. Otherwise a lead byte at the end of a line would take the line's CR
// for its trail byte and join two names.
std::string RepairGb18030(std::string gb);

// Bytes that are not GB18030 (a stray lead byte, a cut-off character) become U+FFFD.
std::string Gb18030ToUtf8(std::string_view gb18030);

}  // namespace vormaline::tools
