#include "sheet/matchsheet.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "sheet/splitviews.h"

namespace vormaline {

namespace {

// Fixed pieces of the sheet, in GBK. The banner's three box lines are 44 bytes
// each, so they close in a fixed-pitch font that draws GBK characters double wide.
constexpr std::string_view kBanner =
    "\xA8q\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
    "\xA8T\xA8T\xA8T\xA8r\r\n"                        // ╭═…═╮
    "\xA8U\xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE "  // ║〓★★★〓
    "\xA3\xD6\xA3\xCF\xA3\xD2\xA3\xCD\xA3\xC1\xA3\xCC\xA3\xC9\xA3\xCE\xA3\xC5"  // ＶＯＲＭＡＬＩＮＥ
    " \xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE\xA8U\r\n"  // 〓★★★〓║
    "\xA8t\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
    "\xA8T\xA8T\xA8T\xA8s\r\n"  // ╰═…═╯
    "  \xA1\xBC";               // 〖
constexpr std::string_view kVersus =
    "\xA1\xBD\xBC\xD2\xD7\xE5\xA1\xF1 VS \xA1\xF1\xBC\xD2\xD7\xE5\xA1\xBC";  // 〗家族● VS ●家族〖
constexpr std::string_view kRule = "------------------------------------------\r\n";
constexpr std::string_view kMotto = "\xA1\xBE\xD7\xDA\xD6\xBC\xA1\xBF";              // 【宗旨】
constexpr std::string_view kRules = "\r\n\xA1\xBE\xB9\xE6\xD4\xF2\xA1\xBF";          // 【规则】
constexpr std::string_view kTime = "\r\n\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF";           // 【时间】
constexpr std::string_view kVenue = "\r\n\xA1\xBE\xB5\xD8\xB5\xE3\xA1\xBF";          // 【地点】
constexpr std::string_view kOrganizer = "\xA1\xBC\xD7\xE9\xD6\xAF\xD5\xDF\xA3\xBA";  // 〖组织者：
constexpr std::string_view kPassword =
    "\xA1\xBD\xA1\xBC\xCD\xB3\xD2\xBB\xC3\xDC\xC2\xEB\xA3\xBA";  // 〗〖统一密码：
constexpr std::string_view kClose = "\xA1\xBD";                  // 〗
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kNumberMark = "\xA1\xA2";  // 、
constexpr std::string_view kPairing = " []VS[] ";

std::string ComposeHeader(const MatchSheet& s) {
  const std::string_view pieces[] = {
      kBanner, s.firstClan, kVersus,     s.secondClan, kClose,     " \r\n", kRule,   kMotto,
      s.motto, kRules,      s.rules,     kTime,        s.time,     kVenue,  s.venue, kCrLf,
      kRule,   kOrganizer,  s.organizer, kPassword,    s.password, kClose,  kCrLf,   kRule};
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string header;
  header.reserve(size);
  for (std::string_view piece : pieces) header.append(piece);
  return header;
}

std::size_t DecimalDigits(std::size_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

std::string_view ComposedSheet::line(std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : lineEnds[index - 1];
  return std::string_view(lines).substr(begin, lineEnds[index] - begin);
}

ComposedSheet ComposeMatchSheet(const MatchSheet& sheet) {
  ComposedSheet result;
  result.header = ComposeHeader(sheet);

  const std::vector<std::string_view> a = SplitViews(sheet.firstRoster, kCrLf);
  const std::vector<std::string_view> b = SplitViews(sheet.secondRoster, kCrLf);
  const std::size_t count = std::max(a.size(), b.size());
  auto member = [](const std::vector<std::string_view>& roster, std::size_t i) {
    return i < roster.size() ? roster[i] : std::string_view();
  };

  const std::size_t fixedPerLine = kNumberMark.size() + kPairing.size() + kCrLf.size();
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i)
    size += DecimalDigits(i + 1) + fixedPerLine + member(a, i).size() + member(b, i).size();
  result.lines.resize(size);
  result.lineEnds.resize(count);

  // The fixed pieces have sizes known at compile time, so their copies are
  // inlined; only the names need a real copy.
  char* const begin = result.lines.data();
  char* out = begin;
  auto put = [&out](std::string_view piece) {
    // A missing member is an empty view whose data may be null, which memcpy must not see.
    if (piece.empty()) return;
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  };
  for (std::size_t i = 0; i < count; ++i) {
    out = std::to_chars(out, out + 20, i + 1).ptr;
    std::memcpy(out, kNumberMark.data(), kNumberMark.size());
    out += kNumberMark.size();
    put(member(a, i));
    std::memcpy(out, kPairing.data(), kPairing.size());
    out += kPairing.size();
    put(member(b, i));
    std::memcpy(out, kCrLf.data(), kCrLf.size());
    out += kCrLf.size();
    result.lineEnds[i] = static_cast<std::size_t>(out - begin);
  }
  return result;
}

}  // namespace vormaline
