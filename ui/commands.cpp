#include "ui/commands.h"

#include <string_view>

#include "settings/settingskeys.h"
#include "settings/workingstate.h"
#include "sheet/matchsheet.h"
#include "sheet/timestamp.h"
#include "ui/addresses.h"
#include "ui/gbktext.h"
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

void Switch(MainWindow& window, Shown first, Shown second) {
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

void Clear(MainWindow& window, const FieldRow& row) {
  window.SetText(row.field, {});
  const Shown hide{row.clear, false}, show{row.restore, true};
  row.clearHidesFirst ? Switch(window, hide, show) : Switch(window, show, hide);
}

// Reads the file at the moment of the click, so a value changed from outside
// during the run is picked up; text typed and cleared in this run is not.
void Restore(MainWindow& window, const SettingsFile& settings, const FieldRow& row) {
  window.SetText(row.field, settings.ReadItem(keys::kStateSection, row.key));
  const Shown hide{row.restore, false}, show{row.clear, true};
  row.clearHidesFirst ? Switch(window, show, hide) : Switch(window, hide, show);
}

void Refresh(MainWindow& window, Clock& clock) {
  window.SetText(Box::Time, TimeStampText(clock.Now()));
}

void Recommend(MainWindow& window, const SettingsFile& settings) {
  ShowFields(window, LoadPreset(settings));
  Switch(window, {Button::Preset, false}, {Button::LastState, true});
}

void LastState(MainWindow& window, const SettingsFile& settings) {
  const WorkingState state = LoadLastState(settings);
  ShowFields(window, state.fields);
  Switch(window, {Button::LastState, false}, {Button::Preset, true});
  ShowRosters(window, state.firstRoster, state.secondRoster);
}

// The header replaces the box's text (caret and view at the top); the lines
// follow in one append, which leaves the caret behind the last CR LF with the
// end in view. A sheet without lines keeps the caret and view at the top.
void Compose(MainWindow& window) {
  const ComposedSheet sheet = ComposeMatchSheet(ReadMatchSheet(window));
  window.SetText(Box::Output, sheet.header);
  if (!sheet.lines.empty()) window.Append(Box::Output, sheet.lines);
}

// The platform's plain text is Unicode; Qt hands it over with the line ends
// the platform expects, so the GBK text crosses back once, CR LF becoming '\n'.
void Copy(const MainWindow& window, Clipboard& clipboard) {
  clipboard.PutText(FromGbk(window.Text(Box::Output)));
}

void Visit(LinkOpener& links) { links.Open(kHomePage); }

}  // namespace

void ConnectCommands(MainWindow& window, SettingsFile& settings, Services& services) {
  const FieldRow rows[] = {
      {Box::Motto, keys::kMotto, Button::ClearMotto, Button::RestoreMotto, false},
      {Box::Rules, keys::kRules, Button::ClearRules, Button::RestoreRules, false},
      {Box::Venue, keys::kVenue, Button::ClearVenue, Button::RestoreVenue, true},
  };
  MainWindow* w = &window;
  SettingsFile* file = &settings;
  for (const FieldRow& row : rows) {
    window.OnClick(row.clear, [w, row] { Clear(*w, row); });
    window.OnClick(row.restore, [w, file, row] { Restore(*w, *file, row); });
  }
  Clock* clock = &services.clock;
  Clipboard* clipboard = &services.clipboard;
  LinkOpener* links = &services.links;
  window.OnClick(Button::Refresh, [w, clock] { Refresh(*w, *clock); });
  window.OnClick(Button::Preset, [w, file] { Recommend(*w, *file); });
  window.OnClick(Button::LastState, [w, file] { LastState(*w, *file); });
  window.OnClick(Button::Compose, [w] { Compose(*w); });
  window.OnClick(Button::Copy, [w, clipboard] { Copy(*w, *clipboard); });
  window.OnClick(Button::Visit, [links] { Visit(*links); });
}

}  // namespace vormaline
