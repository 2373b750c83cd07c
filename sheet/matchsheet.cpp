#include "sheet/matchsheet.h"

#include <algorithm>
#include "sheet/pairinglines.h"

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

// At most how many names a roster text can hold: every name but the last
// takes at least its CR LF.
std::size_t MostNames(std::string_view roster) {
  return roster.empty() ? 0 : roster.size() / kCrLf.size() + 1;
}

}  // namespace

std::string ComposeSheetHeader(const EventFields& s) {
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

std::string_view ComposedSheet::line(std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : lineEnds[index - 1];
  return std::string_view(lines).substr(begin, lineEnds[index] - begin);
}

namespace {

// The lines grow in one string, whose pages are first written where the lines
// go; its capacity is reserved once, from a bound worked out from the rosters.
class StringSink {
 public:
  StringSink(ComposedSheet& sheet, std::size_t bound, std::size_t lines) : sheet_(sheet) {
    sheet_.lines.reserve(bound);
    sheet_.lineEnds.reserve(lines);
  }
  ~StringSink() { sheet_.lines.resize(size_); }

  char* Reserve(std::size_t n) {
    std::string& lines = sheet_.lines;
    if (lines.size() - size_ < n) {
      // Zero-filled a slice at a time, just ahead of the writing.
      lines.resize(std::max({size_ + n, lines.size() + (std::size_t{1} << 16),
                             std::min(lines.capacity(), lines.size() * 2)}));
    }
    return lines.data() + size_;
  }
  void Commit(char* end) {
    size_ = static_cast<std::size_t>(end - sheet_.lines.data());
    sheet_.lineEnds.push_back(size_);
  }

  // The shortest pairing line: "1、 []VS[] " and CR LF.
  static constexpr std::size_t kMinLine = 13;

 private:
  ComposedSheet& sheet_;
  std::size_t size_ = 0;
};

}  // namespace

ComposedSheet ComposeMatchSheet(const MatchSheet& sheet) {
  ComposedSheet result;
  result.header = ComposeSheetHeader(sheet);
  // Each line holds at most its number (20 digits), its two names and the
  // fixed bytes.
  const std::size_t most = std::max(MostNames(sheet.firstRoster), MostNames(sheet.secondRoster));
  {
    StringSink sink(result,
                    sheet.firstRoster.size() + sheet.secondRoster.size() +
                        most * (20 + StringSink::kMinLine) + kPairingLineSlack,
                    most);
    WritePairingLines({sheet.firstRoster}, {sheet.secondRoster}, sink);
  }
  return result;
}

}  // namespace vormaline
