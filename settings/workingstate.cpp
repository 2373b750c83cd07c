#include "settings/workingstate.h"

#include <array>
#include <string_view>

#include "settings/settingskeys.h"

namespace vormaline {
namespace {

namespace k = settingskeys;

struct FieldItem {
  std::string_view key;
  std::string EventFields::*field;
  std::string_view seed;
};

// The seven fields in the order every operation visits them.
constexpr std::array<FieldItem, 7> kFields{{
    {k::kMotto, &EventFields::motto, k::kSeedMotto},
    {k::kRules, &EventFields::rules, k::kSeedRules},
    {k::kVenue, &EventFields::venue, k::kSeedVenue},
    {k::kPassword, &EventFields::password, k::kSeedPassword},
    {k::kOrganizer, &EventFields::organizer, k::kSeedOrganizer},
    {k::kFirstClan, &EventFields::firstClan, k::kSeedFirstClan},
    {k::kSecondClan, &EventFields::secondClan, k::kSeedSecondClan},
}};

EventFields ReadFields(const SettingsFile& file, std::string_view section) {
  EventFields fields;
  for (const FieldItem& item : kFields) fields.*item.field = file.ReadItem(section, item.key);
  return fields;
}

}  // namespace

void SeedDefaults(SettingsFile& file) {
  if (file.Exists()) return;
  // Seeding goes on silently: a failure here shows as empty fields and, at
  // the close, as the failed save the user is told about.
  for (const FieldItem& item : kFields) file.WriteItem(k::kPresetSection, item.key, item.seed);
  for (const FieldItem& item : kFields) file.WriteItem(k::kStateSection, item.key, item.seed);
  file.WriteItem(k::kStateSection, k::kFirstRoster, k::kSeedFirstRoster);
  file.WriteItem(k::kStateSection, k::kSecondRoster, k::kSeedSecondRoster);
}

WorkingState LoadLastState(const SettingsFile& file) {
  WorkingState state;
  state.fields = ReadFields(file, k::kStateSection);
  state.firstRoster = SettingsFile::DecodeRoster(file.ReadItem(k::kStateSection, k::kFirstRoster));
  state.secondRoster =
      SettingsFile::DecodeRoster(file.ReadItem(k::kStateSection, k::kSecondRoster));
  return state;
}

EventFields LoadPreset(const SettingsFile& file) { return ReadFields(file, k::kPresetSection); }

std::error_code SaveState(SettingsFile& file, const WorkingState& state) {
  std::error_code first;
  auto write = [&](std::string_view key, std::string_view value) {
    const std::error_code ec = file.WriteItem(k::kStateSection, key, value);
    if (ec && !first) first = ec;
  };
  for (const FieldItem& item : kFields) write(item.key, state.fields.*item.field);
  write(k::kFirstRoster, SettingsFile::EncodeRoster(state.firstRoster));
  write(k::kSecondRoster, SettingsFile::EncodeRoster(state.secondRoster));
  return first;
}

std::string RosterBoxText(const Roster& roster) {
  std::string text;
  for (const std::string& member : roster) text.append(member).append("\r\n");
  return text;
}

Roster RosterFromBoxText(std::string_view text) { return SplitText(text, "\r\n"); }

}  // namespace vormaline
