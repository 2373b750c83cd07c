#pragma once

#include "qt/mainwindow.h"
#include "settings/settingsfile.h"
#include "ui/services.h"

namespace vormaline {

// Runs each button's command (ui/commands.h) on its clicks. All three
// references must outlive the window's buttons.
void ConnectCommands(MainWindow& window, const SettingsFile& settings, Services& services);

}  // namespace vormaline
