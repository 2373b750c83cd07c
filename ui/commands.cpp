#include "ui/commands.h"

#include <string_view>

#include "settings/settingskeys.h"
#include "settings/workingstate.h"
#include "sheet/matchsheet.h"
#include "sheet/timestamp.h"
#include "ui/addresses.h"
#include "ui/windowstate.h"

namespace vormaline {

namespace {

namespace keys = settingskeys;

// One visibility change; a click of a pair's button makes two, in a fixed
// order for each button.
struct Shown {
  Button button;
  bool shown;
};

void Switch(Window& window, Shown first, Shown second) {
  window.SetShown(first.button, first.shown);
  window.SetShown(second.button, second.shown);
}

// A single-line field with its "清空" (clear) and "默认" (restore) pair.
struct FieldRow {
  Box field;
  std::string_view key;  // in section 赛事说明
  Button clear;
  Button restore;
  // The order of a click's two visibility changes: the motto's and rules'
  // "清空" show the partner and then hide themselves, their "默认" hide
  // themselves first; the venue pair does the reverse. Both changes happen
  // within one click, so a user sees no difference either way.
  bool clearHidesFirst;
};

void Clear(Window& window, const FieldRow& row) {
  window.SetText(row.field, {});
  const Shown hide{row.clear, false}, show{row.restore, true};
  row.clearHidesFirst ? Switch(window, hide, show) : Switch(window, show, hide);
}

// Reads the file at the moment of the click, so a value changed from outside
// during the run is picked up; text typed and cleared in this run is not.
void Restore(Window& window, const SettingsFile& settings, const FieldRow& row) {
  window.SetText(row.field, settings.ReadItem(keys::kStateSection, row.key));
  const Shown hide{row.restore, false}, show{row.clear, true};
  row.clearHidesFirst ? Switch(window, show, hide) : Switch(window, hide, show);
}

void Refresh(Window& window, Clock& clock) {
  window.SetText(Box::Time, TimeStampText(clock.Now()));
}

void Recommend(Window& window, const SettingsFile& settings) {
  ShowFields(window, LoadPreset(settings));
  Switch(window, {Button::Preset, false}, {Button::LastState, true});
}

void LastState(Window& window, const SettingsFile& settings) {
  const WorkingState state = LoadLastState(settings);
  ShowFields(window, state.fields);
  Switch(window, {Button::LastState, false}, {Button::Preset, true});
  ShowRosters(window, state.firstRoster, state.secondRoster);
}

// The header replaces the box's text (caret and view at the top); the lines
// follow in one append, which leaves the caret behind the last CR LF with the
// end in view. A sheet without lines keeps the caret and view at the top.
void Compose(Window& window) {
  const ComposedSheet sheet = ComposeMatchSheet(ReadMatchSheet(window));
  window.SetText(Box::Output, sheet.header);
  if (!sheet.lines.empty()) window.Append(Box::Output, sheet.lines);
}

// The clipboard service makes the platform's forms of the GBK text.
void Copy(const Window& window, Clipboard& clipboard) {
  clipboard.PutText(window.Text(Box::Output));
}

void Visit(LinkOpener& links) { links.Open(kHomePage); }

// The three single-line fields with their pairs.
constexpr FieldRow kRows[] = {
    {Box::Motto, keys::kMotto, Button::ClearMotto, Button::RestoreMotto, false},
    {Box::Rules, keys::kRules, Button::ClearRules, Button::RestoreRules, false},
    {Box::Venue, keys::kVenue, Button::ClearVenue, Button::RestoreVenue, true},
};

}  // namespace

void RunCommand(Button button, Window& window, const SettingsFile& settings, Services& services) {
  for (const FieldRow& row : kRows) {
    if (button == row.clear) return Clear(window, row);
    if (button == row.restore) return Restore(window, settings, row);
  }
  switch (button) {
    case Button::Refresh:
      return Refresh(window, services.clock);
    case Button::Preset:
      return Recommend(window, settings);
    case Button::LastState:
      return LastState(window, settings);
    case Button::Compose:
      return Compose(window);
    case Button::Copy:
      return Copy(window, services.clipboard);
    case Button::Visit:
      return Visit(services.links);
    default:
      return;  // the pairs' buttons, above
  }
}

}  // namespace vormaline
