#pragma once

#include "settings/settingsfile.h"
#include "ui/mainwindow.h"
#include "ui/services.h"

namespace vormaline {

// Connects the clicks of the twelve buttons to their commands. Each
// command runs to its end within the click: it reads and writes box texts,
// reads the settings file (never writes it), and uses the clock, the clipboard
// or the link opener. All three references must outlive the window's buttons.
void ConnectCommands(MainWindow& window, SettingsFile& settings, Services& services);

}  // namespace vormaline
