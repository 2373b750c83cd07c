#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormaline {

// A roster: the member names of one clan, in order. Empty names keep their place.
using Roster = std::vector<std::string>;

// Cuts a GBK text into members at `separator`. A byte of 0x80 or above starts a
// two-byte character, so a trail byte equal to the separator never splits.
// Empty members are kept; a final separator adds no empty member. With
// `maximum`, the scan stops once that many members exist (negative counts as 0).
std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   std::optional<int> maximum = std::nullopt);

}  // namespace vormaline
