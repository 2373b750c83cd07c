#include "sheet/splittext.h"

#include <algorithm>

#include "sheet/splitviews.h"

namespace vormaline {

namespace {

// A guess at the member count from the first few kilobytes, so that a long
// roster fills its list without repeated regrowth. Only a guess: the list still
// grows when the rest of the text is denser.
std::size_t EstimateMembers(std::string_view text, std::string_view separator) {
  constexpr std::size_t kSample = 16 * 1024;
  if (separator.empty() || text.size() <= kSample) return 0;
  std::size_t found = 0;
  split_detail::ScanMembers(text.substr(0, kSample), separator, std::nullopt,
                            [&found](std::string_view) { ++found; });
  return found * (text.size() / kSample + 1) + 16;
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text, std::string_view separator,
                                   std::optional<int> maximum) {
  std::vector<std::string> members;
  members.reserve(EstimateMembers(text, separator));
  split_detail::ScanMembers(text, separator, maximum,
                            [&members](std::string_view member) { members.emplace_back(member); });
  return members;
}

}  // namespace vormaline
