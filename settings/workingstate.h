#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "settings/settingsfile.h"
#include "sheet/matchsheet.h"

namespace vormaline {

// What is carried from one run to the next.
struct WorkingState {
  EventFields fields;   // the seven stored fields; the time stays empty
  Roster firstRoster;   // 甲方成员
  Roster secondRoster;  // 乙方成员

  bool operator==(const WorkingState&) const = default;
};

// Seeds both sections when no settings file exists yet, in one step: another
// copy starting at the same moment sees no file or the whole seeded one. An
// existing file is left alone.
void SeedDefaults(SettingsFile& file);

// The last-saved state (section 赛事说明) from one reading of the file;
// missing items read as empty.
WorkingState LoadLastState(const SettingsFile& file);

// The recommended preset (section 推荐设置), from one reading of the file.
EventFields LoadPreset(const SettingsFile& file);

// Writes all nine items of 赛事说明, every time, as one replacement of the file:
// other copies see the old state or the new one, never a mix. Returns the
// system's reason when the save could not be done; the file is then unchanged.
std::error_code SaveState(SettingsFile& file, const WorkingState& state);

// The roster box text of a roster: every member followed by CR LF.
std::string RosterBoxText(const Roster& roster);

// The members of a roster box's text, cut at CR LF.
Roster RosterFromBoxText(std::string_view text);

}  // namespace vormaline
