#include "ui/commands.h"

#include <QPushButton>
#include <functional>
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

// Buttons of a pair share one place; the visible one tells which was clicked last.
void Switch(MainWindow& window, const QString& first, bool firstShown, const QString& second,
            bool secondShown) {
  window.SetShown(first, firstShown);
  window.SetShown(second, secondShown);
}

// "清空" and "默认" of one single-line field.
struct FieldRow {
  const QString& field;
  std::string_view key;
  QString clear;    // 清空
  QString restore;  // 默认
  // The venue row switches in the opposite order to the other two rows.
  bool clearHidesFirst;
};

void Clear(MainWindow& window, const FieldRow& row) {
  window.SetText(row.field, {});
  if (row.clearHidesFirst) {
    Switch(window, row.clear, false, row.restore, true);
  } else {
    Switch(window, row.restore, true, row.clear, false);
  }
}

// Reads the file at the moment of the click, so a value changed from outside
// during the run is picked up; text typed and cleared in this run is not.
void Restore(MainWindow& window, const SettingsFile& settings, const FieldRow& row) {
  window.SetText(row.field, settings.ReadItem(keys::kStateSection, row.key));
  if (row.clearHidesFirst) {
    Switch(window, row.clear, true, row.restore, false);
  } else {
    Switch(window, row.restore, false, row.clear, true);
  }
}

void Refresh(MainWindow& window, Clock& clock) {
  window.SetText(box::kTime, TimeStampText(clock.Now()));
}

void Recommend(MainWindow& window, const SettingsFile& settings) {
  ShowFields(window, LoadPreset(settings));
  Switch(window, QStringLiteral("按钮7"), false, QStringLiteral("按钮8"), true);
}

void LastState(MainWindow& window, const SettingsFile& settings) {
  const WorkingState state = LoadLastState(settings);
  ShowFields(window, state.fields);
  Switch(window, QStringLiteral("按钮8"), false, QStringLiteral("按钮7"), true);
  ShowRosters(window, state.firstRoster, state.secondRoster);
}

// The header replaces the box's text (caret and view at the top); the lines
// follow in one append, which leaves the caret behind the last CR LF with the
// end in view. A sheet without lines keeps the caret and view at the top.
void Compose(MainWindow& window) {
  const ComposedSheet sheet = ComposeMatchSheet(ReadMatchSheet(window));
  window.SetText(box::kOutput, sheet.header);
  if (!sheet.lines.empty()) window.Append(box::kOutput, sheet.lines);
}

// The platform's plain text is Unicode; Qt hands it over with the line ends
// the platform expects, so the GBK text crosses back once, CR LF becoming '\n'.
void Copy(const MainWindow& window, Clipboard& clipboard) {
  clipboard.PutText(FromGbk(window.Text(box::kOutput)));
}

void Visit(LinkOpener& links) { links.Open(kHomePage); }

void OnClick(MainWindow& window, const QString& button, std::function<void()> command) {
  auto* pushButton = window.findChild<QPushButton*>(button);
  if (!pushButton) {
    qWarning("No button named %s", qPrintable(button));
    return;
  }
  QObject::connect(pushButton, &QPushButton::clicked, &window, std::move(command));
}

}  // namespace

void ConnectCommands(MainWindow& window, SettingsFile& settings, Services& services) {
  const FieldRow rows[] = {
      {box::kMotto, keys::kMotto, QStringLiteral("按钮4"), QStringLiteral("按钮1"), false},
      {box::kRules, keys::kRules, QStringLiteral("按钮5"), QStringLiteral("按钮2"), false},
      {box::kVenue, keys::kVenue, QStringLiteral("按钮6"), QStringLiteral("按钮3"), true},
  };
  MainWindow* w = &window;
  SettingsFile* file = &settings;
  for (const FieldRow& row : rows) {
    OnClick(window, row.clear, [w, row] { Clear(*w, row); });
    OnClick(window, row.restore, [w, file, row] { Restore(*w, *file, row); });
  }
  Clock* clock = &services.clock;
  Clipboard* clipboard = &services.clipboard;
  LinkOpener* links = &services.links;
  OnClick(window, QStringLiteral("按钮9"), [w, clock] { Refresh(*w, *clock); });
  OnClick(window, QStringLiteral("按钮7"), [w, file] { Recommend(*w, *file); });
  OnClick(window, QStringLiteral("按钮8"), [w, file] { LastState(*w, *file); });
  OnClick(window, QStringLiteral("按钮10"), [w] { Compose(*w); });
  OnClick(window, QStringLiteral("按钮11"), [w, clipboard] { Copy(*w, *clipboard); });
  OnClick(window, QStringLiteral("按钮12"), [links] { Visit(*links); });
}

}  // namespace vormaline
