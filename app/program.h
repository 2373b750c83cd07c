#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

#include "settings/location.h"
#include "settings/settingsfile.h"
#include "ui/mainwindow.h"
#include "ui/services.h"

namespace vormaline {

// One run of the program around its window (Part 3.3): the start-up handler,
// the save at the end of the run, and the ways a run can end (close, session
// end, termination signal).
class Program : public QObject {
  Q_OBJECT

 public:
  // The settings file at `place`, prepared (its folder made, an
  // administrator's seed copied) by the start-up handler.
  Program(Services& services, SettingsPlace place);
  // A settings file that needs no preparation.
  Program(Services& services, std::filesystem::path settingsPath);
  ~Program() override;

  // Creates the hidden window, runs the start-up handler and shows the window.
  // Returns false after telling the user when the window cannot be created; by
  // then no address has been opened and the settings file is untouched.
  bool Start();

  // The window; valid after a successful Start().
  MainWindow& window() { return *window_; }

  // Saves the working state into the settings file, the first time only, and
  // warns when that fails. Every way a run ends comes through here.
  void SaveOnce();

  // Ends the run like a close: saves, then closes the window. Used when the
  // desktop session ends and when the process is asked to stop.
  void EndRun();

 private:
  void RunStartupHandler();

  Services& services_;
  SettingsPlace place_;
  SettingsFile settings_;
  std::unique_ptr<MainWindow> window_;
  bool saved_ = false;
};

// The whole run in a QApplication that exists already: 0 after the window is
// closed, -1 when it cannot be created. A termination signal or the end of
// the desktop session ends the run like a close; the settings are saved once,
// also when the application quits with the window still open.
int RunProgram(Services& services, const SettingsPlace& place);
int RunProgram(Services& services, const std::filesystem::path& settingsPath);

}  // namespace vormaline
