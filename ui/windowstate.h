#pragma once

#include "settings/workingstate.h"
#include "sheet/matchsheet.h"
#include "ui/window.h"

namespace vormaline {

// The moves of texts between the window's boxes and the shared types.

// The seven fields and both rosters, each roster box cut into members at CR LF.
WorkingState ReadState(const Window& window);

// Everything the sheet is composed from: the eight fields and both roster texts.
MatchSheet ReadMatchSheet(const Window& window);

// Replaces the seven stored fields, in the order the settings store visits
// them; the time box keeps its text.
void ShowFields(Window& window, const EventFields& fields);

// Empties both roster boxes, then fills each with its members, every one
// followed by CR LF; the caret ends behind the last member.
void ShowRosters(Window& window, const Roster& first, const Roster& second);

// ShowFields, then ShowRosters.
void ShowState(Window& window, const WorkingState& state);

}  // namespace vormaline
