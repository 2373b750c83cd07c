#pragma once

// The text a box shows after the first start, for the start-up baselines that
// show the program's texts without its settings file.

#include <string_view>

#include "settings/settingskeys.h"
#include "ui/controls.h"

namespace vormaline::bench {

inline std::string_view SeededText(int box) {
  namespace keys = settingskeys;
  switch (Box(box)) {
    case Box::Motto:
      return keys::kSeedMotto;
    case Box::Rules:
      return keys::kSeedRules;
    case Box::Venue:
      return keys::kSeedVenue;
    case Box::Password:
      return keys::kSeedPassword;
    case Box::Organizer:
      return keys::kSeedOrganizer;
    case Box::FirstClan:
      return keys::kSeedFirstClan;
    case Box::SecondClan:
      return keys::kSeedSecondClan;
    case Box::FirstRoster:
      return keys::kSeedFirstRoster;
    case Box::SecondRoster:
      return keys::kSeedSecondRoster;
    default:
      return {};
  }
}

}  // namespace vormaline::bench
