#pragma once

// UTF-8 (the command line's and most files' encoding here) and the sheet's
// GB18030 bytes, converted by glibc's iconv. GBK text is GB18030 text, and a
// character GBK lacks keeps its four-byte GB18030 form, as in the window.

#include <optional>
#include <string>
#include <string_view>

namespace vormaline::tools {

// Strictly well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// The GB18030 bytes of well-formed UTF-8 (every Unicode character has a
// GB18030 form); nothing when `utf8` is not well-formed, found in the same pass.
std::optional<std::string> Utf8ToGb18030(std::string_view utf8);

// Bytes that are not GB18030 (a stray lead byte, a cut-off character) become U+FFFD.
std::string Gb18030ToUtf8(std::string_view gb18030);

}  // namespace vormaline::tools
