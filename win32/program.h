#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

#include "settings/location.h"
#include "settings/settingsfile.h"
#include "ui/lifecycle.h"
#include "ui/services.h"
#include "win32/mainwindow.h"

namespace vormaline::win32 {

// One run of the program around its window: the start-up handler before the
// window shows, the commands on the buttons' clicks, the one save at the
// close (in WM_CLOSE, before the window goes) and the save when the session
// ends.
class Program {
 public:
  // The settings file at `place`, prepared (its folder made, an
  // administrator's seed copied) by the start-up handler.
  Program(HINSTANCE instance, Services& services, SettingsPlace place);
  ~Program();

  // Creates the hidden window, runs the start-up handler and shows the
  // window. False when the system refuses the window.
  bool Start();

  MainWindow& window() { return *window_; }

  // Takes the messages of this thread until the window is gone; the quit's
  // exit code (0 after a close).
  int Run();

 private:
  HINSTANCE instance_;
  Services& services_;
  SettingsPlace place_;
  SettingsFile settings_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Lifecycle> life_;
};

// One message of the loop: the window's own keys first, else translated and
// dispatched. `window` may be null.
void Deliver(MainWindow* window, const MSG& message);

// The folder of this program's file.
std::filesystem::path ProgramFolder();

}  // namespace vormaline::win32
