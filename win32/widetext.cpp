/*
 * Carries text between the program's GBK bytes and Windows wide strings through the gb18030 codec,
 * and between '\n' and CR LF line breaks in edit boxes.
 */
#include "win32/widetext.h"

#include "text/gb18030.h"

namespace vormaline::win32 {

// wchar_t is UTF-16 on Windows: the codec's text goes over unchanged.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::string GbkFromWide(std::wstring_view text) {
  return gb18030::FromUtf16(std::u16string(text.begin(), text.end()));
}

std::wstring WideFromGbk(std::string_view gbk) { return Wide(gb18030::ToUtf16(gbk)); }

std::wstring WideFromUtf8(std::string_view utf8) {
  return Wide(gb18030::ToUtf16(gb18030::FromUtf8(utf8)));
}

std::wstring EditText(std::u16string_view shown) {
  std::wstring text;
  // Leaves room for one added CR per sixteen characters; text with more lines only costs the
  // string a regrowth.
  text.reserve(shown.size() + shown.size() / 16);
  for (const char16_t c : shown) {
    if (c == u'\n') text.push_back(L'\r');
    text.push_back(static_cast<wchar_t>(c));
  }
  return text;
}

std::u16string ShownFromEdit(std::wstring_view edit) {
  std::u16string shown;
  shown.reserve(edit.size());
  for (std::size_t i = 0; i < edit.size(); ++i) {
    // Drops the CR of each CR LF pair; a lone CR stays, so "a\r\nb\r" gives "a\nb\r".
    if (edit[i] == L'\r' && i + 1 < edit.size() && edit[i + 1] == L'\n') continue;
    shown.push_back(static_cast<char16_t>(edit[i]));
  }
  return shown;
}

}  // namespace vormaline::win32
