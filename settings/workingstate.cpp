#include "settings/workingstate.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

// The keys of the seven fields, then the two rosters: the order of every read.
constexpr std::array<std::string_view, 9> kStateKeys{
    kFields[0].key, kFields[1].key, kFields[2].key,  kFields[3].key,  kFields[4].key,
    kFields[5].key, kFields[6].key, k::kFirstRoster, k::kSecondRoster};

EventFields FieldsFrom(std::vector<std::string>& values) {
  EventFields fields;
  for (size_t i = 0; i < kFields.size(); ++i) fields.*kFields[i].field = std::move(values[i]);
  return fields;
}

}  // namespace

void SeedDefaults(SettingsFile& file) {
  if (file.Exists()) return;
  std::array<SettingsFile::Item, 16> items;
  size_t n = 0;
  for (const FieldItem& item : kFields) items[n++] = {k::kPresetSection, item.key, item.seed};
  for (const FieldItem& item : kFields) items[n++] = {k::kStateSection, item.key, item.seed};
  items[n++] = {k::kStateSection, k::kFirstRoster, k::kSeedFirstRoster};
  items[n++] = {k::kStateSection, k::kSecondRoster, k::kSeedSecondRoster};
  // Seeding goes on silently: a failure here shows as empty fields and, at
  // the close, as the failed save the user is told about. A file that another
  // copy created meanwhile is that copy's seeding and is kept.
  file.CreateWithItems(items);
}

WorkingState LoadLastState(const SettingsFile& file) {
  std::vector<std::string> values = file.ReadItems(k::kStateSection, kStateKeys);
  WorkingState state;
  state.fields = FieldsFrom(values);
  state.firstRoster = SettingsFile::DecodeRoster(values[7]);
  state.secondRoster = SettingsFile::DecodeRoster(values[8]);
  return state;
}

EventFields LoadPreset(const SettingsFile& file) {
  std::vector<std::string> values =
      file.ReadItems(k::kPresetSection, std::span(kStateKeys).first(kFields.size()));
  return FieldsFrom(values);
}

std::error_code SaveState(SettingsFile& file, const WorkingState& state) {
  std::array<SettingsFile::Item, 9> items;
  size_t n = 0;
  for (const FieldItem& item : kFields)
    items[n++] = {k::kStateSection, item.key, state.fields.*item.field};
  items[n++] = {k::kStateSection, k::kFirstRoster, {}, &state.firstRoster};
  items[n++] = {k::kStateSection, k::kSecondRoster, {}, &state.secondRoster};
  return file.WriteItems(items);
}

std::string RosterBoxText(const Roster& roster) {
  std::string text;
  for (const std::string& member : roster) text.append(member).append("\r\n");
  return text;
}

Roster RosterFromBoxText(std::string_view text) { return SplitText(text, "\r\n"); }

}  // namespace vormaline
