#include "ui/windowstate.h"

namespace vormaline {

namespace {

// The seven stored fields and their boxes, in the order the settings store visits them.
struct FieldBox {
  Box box;
  std::string EventFields::*field;
};
constexpr FieldBox kStoredFields[] = {
    {Box::Motto, &EventFields::motto},           {Box::Rules, &EventFields::rules},
    {Box::Venue, &EventFields::venue},           {Box::Password, &EventFields::password},
    {Box::Organizer, &EventFields::organizer},   {Box::FirstClan, &EventFields::firstClan},
    {Box::SecondClan, &EventFields::secondClan},
};

void ShowRoster(Window& window, Box box, const Roster& roster) {
  window.SetText(box, {});
  // One append of the whole box text ends where one append per member would:
  // same text, caret behind the last CR LF, end in view.
  if (!roster.empty()) window.Append(box, RosterBoxText(roster));
}

// The seven stored fields as the window shows them; the time stays empty.
EventFields ReadFields(const Window& window) {
  EventFields fields;
  for (const FieldBox& item : kStoredFields) fields.*item.field = window.Text(item.box);
  return fields;
}

}  // namespace

WorkingState ReadState(const Window& window) {
  WorkingState state;
  state.fields = ReadFields(window);
  state.firstRoster = RosterFromBoxText(window.Text(Box::FirstRoster));
  state.secondRoster = RosterFromBoxText(window.Text(Box::SecondRoster));
  return state;
}

MatchSheet ReadMatchSheet(const Window& window) {
  MatchSheet sheet;
  static_cast<EventFields&>(sheet) = ReadFields(window);
  sheet.time = window.Text(Box::Time);
  sheet.firstRoster = window.Text(Box::FirstRoster);
  sheet.secondRoster = window.Text(Box::SecondRoster);
  return sheet;
}

void ShowFields(Window& window, const EventFields& fields) {
  for (const FieldBox& item : kStoredFields) window.SetText(item.box, fields.*item.field);
}

void ShowRosters(Window& window, const Roster& first, const Roster& second) {
  ShowRoster(window, Box::FirstRoster, first);
  ShowRoster(window, Box::SecondRoster, second);
}

void ShowState(Window& window, const WorkingState& state) {
  ShowFields(window, state.fields);
  ShowRosters(window, state.firstRoster, state.secondRoster);
}

}  // namespace vormaline
