#pragma once

// The window's side of the program's one codec: GBK bytes and UTF-8 captions
// as the wide strings the W functions take, and a box's text between the edit
// control's line breaks (CR LF) and the shown form KeptText works on ('\n').

#include <string>
#include <string_view>

namespace vormaline::win32 {

std::wstring WideFromGbk(std::string_view gbk);
std::wstring WideFromUtf8(std::string_view utf8);
std::wstring Wide(std::u16string_view text);
// A system text (a path, an error message) as the program's GBK bytes.
std::string GbkFromWide(std::wstring_view text);

// A shown text ('\n' between lines) as an edit control holds it (CR LF).
std::wstring EditText(std::u16string_view shown);
// An edit control's text back in the shown form: each CR LF becomes '\n'.
std::u16string ShownFromEdit(std::wstring_view edit);

}  // namespace vormaline::win32
