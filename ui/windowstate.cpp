#include "ui/windowstate.h"

namespace vormaline {

namespace {

// The seven stored fields and their boxes, in the order the settings store visits them.
struct FieldBox {
  const QString& box;
  std::string EventFields::*field;
};
const FieldBox kFieldBoxes[] = {
    {box::kMotto, &EventFields::motto},           {box::kRules, &EventFields::rules},
    {box::kVenue, &EventFields::venue},           {box::kPassword, &EventFields::password},
    {box::kOrganizer, &EventFields::organizer},   {box::kFirstClan, &EventFields::firstClan},
    {box::kSecondClan, &EventFields::secondClan},
};

void ShowRoster(MainWindow& window, const QString& name, const Roster& roster) {
  window.SetText(name, {});
  // One append of the whole box text ends where one append per member would:
  // same text, caret behind the last CR LF, end in view.
  if (!roster.empty()) window.Append(name, RosterBoxText(roster));
}

}  // namespace

EventFields ReadFields(const MainWindow& window) {
  EventFields fields;
  for (const FieldBox& item : kFieldBoxes) fields.*item.field = window.Text(item.box);
  return fields;
}

WorkingState ReadState(const MainWindow& window) {
  WorkingState state;
  state.fields = ReadFields(window);
  state.firstRoster = RosterFromBoxText(window.Text(box::kFirstRoster));
  state.secondRoster = RosterFromBoxText(window.Text(box::kSecondRoster));
  return state;
}

MatchSheet ReadMatchSheet(const MainWindow& window) {
  MatchSheet sheet;
  sheet.firstClan = window.Text(box::kFirstClan);
  sheet.secondClan = window.Text(box::kSecondClan);
  sheet.motto = window.Text(box::kMotto);
  sheet.rules = window.Text(box::kRules);
  sheet.time = window.Text(box::kTime);
  sheet.venue = window.Text(box::kVenue);
  sheet.organizer = window.Text(box::kOrganizer);
  sheet.password = window.Text(box::kPassword);
  sheet.firstRoster = window.Text(box::kFirstRoster);
  sheet.secondRoster = window.Text(box::kSecondRoster);
  return sheet;
}

void ShowFields(MainWindow& window, const EventFields& fields) {
  for (const FieldBox& item : kFieldBoxes) window.SetText(item.box, fields.*item.field);
}

void ShowRosters(MainWindow& window, const Roster& first, const Roster& second) {
  ShowRoster(window, box::kFirstRoster, first);
  ShowRoster(window, box::kSecondRoster, second);
}

void ShowState(MainWindow& window, const WorkingState& state) {
  ShowFields(window, state.fields);
  ShowRosters(window, state.firstRoster, state.secondRoster);
}

}  // namespace vormaline
