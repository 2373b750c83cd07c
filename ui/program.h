#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

#include "settings/settingsfile.h"
#include "ui/mainwindow.h"
#include "ui/services.h"

class QSocketNotifier;

namespace vormaline {

// One run of the program around its window: the start-up handler, the save at
// the end of the run, and the ways a run can end (close, session end, signal).
class Program : public QObject {
  Q_OBJECT

 public:
  Program(Services& services, std::filesystem::path settingsPath);
  ~Program() override;

  // Creates the hidden window, runs the start-up handler and shows the window.
  // Returns false after telling the user when the window cannot be created; by
  // then no address has been opened and the settings file is untouched.
  bool Start();

  // The window, the settings file and the services; valid after a successful Start().
  MainWindow& window() { return *window_; }
  SettingsFile& settings() { return settings_; }
  Services& services() { return services_; }

  // Saves the working state into the settings file, the first time only, and
  // warns when that fails. Every way a run ends comes through here.
  void SaveOnce();

  // Ends the run like a close: saves, then closes the window. Used when the
  // desktop session ends and when the process is asked to stop.
  void EndRun();

  // Turns SIGTERM, SIGHUP and SIGINT into EndRun() on the event loop.
  // Undone when this object goes.
  void WatchTerminationSignals();

  // The web panel of the window: the maker's page at medium text size, online, with dialogs.
  static WebPanelSettings PanelSettings();

 private:
  void RunStartupHandler();
  void ShowWindow();

  Services& services_;
  SettingsFile settings_;
  std::unique_ptr<MainWindow> window_;
  bool saved_ = false;
  QSocketNotifier* signalNotifier_ = nullptr;
};

// The whole run in a QApplication that exists already: 0 after the window is
// closed, -1 when it cannot be created.
int RunProgram(Services& services, const std::filesystem::path& settingsPath);

}  // namespace vormaline
