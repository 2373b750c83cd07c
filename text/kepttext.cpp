#include "text/kepttext.h"

#include <unordered_map>
#include <vector>

#include "text/gb18030.h"

namespace vormaline {

namespace {

// The lines of `text` cut at `end`, the separator left out.
template <typename Char, typename Visit>
void ForEachLine(std::basic_string_view<Char> text, std::basic_string_view<Char> end,
                 Visit&& visit) {
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(end, from);
    if (at == text.npos) {
      visit(text.substr(from));
      return;
    }
    visit(text.substr(from, at - from));
    from = at + end.size();
  }
}

// A shown line without the CR of a CR LF pasted into the box.
std::u16string_view WithoutCr(std::u16string_view line) {
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::u16string ShownText(std::string_view gbk) {
  // CR LF always begins a character, so it reads as CR and LF: dropping each
  // CR before an LF afterwards gives the lines as read one by one.
  std::u16string text = gb18030::ToUtf16(gbk);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

std::string TextBytes(std::u16string_view shown) {
  std::string bytes;
  bool first = true;
  ForEachLine<char16_t>(shown, u"\n", [&](std::u16string_view line) {
    if (!first) bytes += "\r\n";
    first = false;
    bytes += gb18030::FromUtf16(WithoutCr(line));
  });
  return bytes;
}

std::u16string KeptText::Show(std::string_view gbk) {
  given_.assign(gbk);
  exact_ = gb18030::RoundTrips(gbk);
  return ShownText(gbk);
}

std::u16string KeptText::Append(std::string_view gbk) {
  given_.append(gbk);
  exact_ = exact_ && gb18030::RoundTrips(gbk);
  return ShownText(gbk);
}

std::string KeptText::Bytes(std::u16string_view shown) const {
  if (exact_) return TextBytes(shown);  // nothing given that writing would change

  std::vector<std::string_view> given;
  // The given lines that do not come back written afresh, by how they show;
  // the first of equal ones counts.
  std::unordered_map<std::u16string, std::string_view> odd;
  ForEachLine<char>(given_, "\r\n", [&](std::string_view line) {
    given.push_back(line);
    if (!gb18030::RoundTrips(line)) odd.emplace(gb18030::ToUtf16(line), line);
  });

  std::string bytes;
  std::size_t place = 0;
  ForEachLine<char16_t>(shown, u"\n", [&](std::u16string_view line) {
    line = WithoutCr(line);
    if (place != 0) bytes += "\r\n";
    if (place < given.size() && gb18030::ToUtf16(given[place]) == line) {
      bytes += given[place];
    } else if (const auto found = odd.find(std::u16string(line)); found != odd.end()) {
      bytes += found->second;  // moved to another line
    } else {
      bytes += gb18030::FromUtf16(line);
    }
    ++place;
  });
  return bytes;
}

}  // namespace vormaline
