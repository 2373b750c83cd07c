#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vormaline {

// The eight description fields as the user typed them, GBK bytes. Seven are
// stored in the settings file; the time is filled from the clock and never stored.
struct EventFields {
  std::string motto;       // 宗旨
  std::string rules;       // 规则
  std::string venue;       // 地点
  std::string password;    // 密码
  std::string organizer;   // 组织者
  std::string firstClan;   // 家族1
  std::string secondClan;  // 家族2
  std::string time;        // 时间

  bool operator==(const EventFields&) const = default;
};

// Everything the sheet is made from: the description and both roster texts,
// used as they are.
struct MatchSheet : EventFields {
  std::string firstRoster;  // one name per line, CR LF between lines
  std::string secondRoster;

  bool operator==(const MatchSheet&) const = default;
};

// The composed sheet: the header, then the pairing lines. The lines are kept in
// one buffer so that a long sheet costs one allocation and can be shown in one go.
struct ComposedSheet {
  std::string header;
  std::string lines;                  // every pairing line, each ending with CR LF
  std::vector<std::size_t> lineEnds;  // offset in `lines` just past each line's CR LF

  std::size_t lineCount() const { return lineEnds.size(); }
  std::string_view line(std::size_t index) const;
  std::string text() const { return header + lines; }
};

ComposedSheet ComposeMatchSheet(const MatchSheet& sheet);

// The sheet's header alone: the banner and the description, ending with a rule
// line; the pairing lines follow it (see sheet/pairinglines.h).
std::string ComposeSheetHeader(const EventFields& fields);

}  // namespace vormaline
