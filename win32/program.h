#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

#include "settings/location.h"
#include "settings/settingsfile.h"
#include "ui/lifecycle.h"
#include "ui/services.h"
#include "win32/mainwindow.h"
#include "win32/picturecommands.h"
#include "win32/pictureservices.h"
#include "win32/webpanel.h"

namespace vormaline::win32 {

// One run of the program around its window: the start-up handler before the
// window shows, the commands on the buttons' clicks, the one save at the
// close (in WM_CLOSE, before the window goes) and the save when the session
// ends.
class Program {
 public:
  // The settings file at `place`, prepared (its folder made, an
  // administrator's seed copied) by the start-up handler. `pictures`: the
  // picture entries' clipboard and save dialog. `panels`: where the web
  // panel comes from; null in a build without it.
  Program(HINSTANCE instance, Services& services, PictureServices& pictures, SettingsPlace place,
          WebPanelFactory* panels = nullptr);
  ~Program();

  // Checks that the web panel can be had, creates the hidden window, runs
  // the start-up handler and shows the window; the panel follows once the
  // window's first frame is painted. False when the system refuses the
  // window, and after telling the user when the panel cannot be had: by then
  // no window exists, no address has been opened and the settings file is
  // untouched.
  bool Start();

  // Where a run without its panel says why (RecordPanelFailure): beside the
  // settings file.
  std::filesystem::path LogFile() const;

  MainWindow& window() { return *window_; }

  // Takes the messages of this thread until the window is gone; the quit's
  // exit code (0 after a close).
  int Run();

 private:
  void AttachPanel();

  HINSTANCE instance_;
  Services& services_;
  PictureServices& pictures_;
  WebPanelFactory* panels_;
  SettingsPlace place_;
  SettingsFile settings_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Lifecycle> life_;
  std::unique_ptr<PictureCommands> pictureCommands_;
};

// One message of the loop: the window's own keys first, else translated and
// dispatched. `window` may be null.
void Deliver(MainWindow* window, const MSG& message);

// The folder of this program's file.
std::filesystem::path ProgramFolder();

}  // namespace vormaline::win32
