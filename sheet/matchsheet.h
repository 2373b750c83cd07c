#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vormaline {

// Everything the sheet is made from; all texts are GBK bytes, used as they are.
struct MatchSheet {
  std::string firstClan;
  std::string secondClan;
  std::string motto;
  std::string rules;
  std::string time;
  std::string venue;
  std::string organizer;
  std::string password;
  std::string firstRoster;  // one name per line, CR LF between lines
  std::string secondRoster;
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

}  // namespace vormaline
