#pragma once

#include <QString>

#include "settings/workingstate.h"
#include "sheet/matchsheet.h"
#include "ui/mainwindow.h"

namespace vormaline {

// The edit boxes by their names, for everything that moves texts in and out.
namespace box {
inline const QString kMotto = QStringLiteral("编辑框1");
inline const QString kRules = QStringLiteral("编辑框2");
inline const QString kVenue = QStringLiteral("编辑框3");
inline const QString kTime = QStringLiteral("编辑框4");
inline const QString kPassword = QStringLiteral("编辑框5");
inline const QString kOrganizer = QStringLiteral("编辑框6");
inline const QString kFirstClan = QStringLiteral("编辑框7");
inline const QString kSecondClan = QStringLiteral("编辑框8");
inline const QString kFirstRoster = QStringLiteral("编辑框9");
inline const QString kSecondRoster = QStringLiteral("编辑框10");
inline const QString kOutput = QStringLiteral("编辑框11");
}  // namespace box

// The seven stored single-line fields as the window shows them.
EventFields ReadFields(const MainWindow& window);

// The seven fields and both rosters, each roster box cut into members at CR LF.
WorkingState ReadState(const MainWindow& window);

// Everything the sheet is composed from: the seven fields, the time, both roster texts.
MatchSheet ReadMatchSheet(const MainWindow& window);

// Replaces the seven fields, in the order the settings store visits them.
void ShowFields(MainWindow& window, const EventFields& fields);

// Empties both roster boxes, then fills each with its members, every one
// followed by CR LF; the caret ends behind the last member.
void ShowRosters(MainWindow& window, const Roster& first, const Roster& second);

// ShowFields, then ShowRosters.
void ShowState(MainWindow& window, const WorkingState& state);

}  // namespace vormaline
