#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "qt/mainwindow.h"
#include "qt/services.h"
#include "settings/location.h"
#include "settings/settingsfile.h"
#include "ui/lifecycle.h"

class QProcessEnvironment;

namespace vormaline {

// One run of the program around its window: the start-up handler, the web
// panel once the window is on screen, the save at the end of the run, the
// session's save requests, and the ways a run can end (close, termination
// signal, the application quitting).
class Program : public QObject {
  Q_OBJECT

 public:
  // The settings file at `place`, prepared (its folder made, an
  // administrator's seed copied) by the start-up handler.
  // `engineSandboxed`: whether the web engine will run its pages in its
  // sandbox; without it the panel stays offline.
  Program(QtServices& services, SettingsPlace place, bool engineSandboxed = true);
  ~Program() override;

  // Checks that the web panel can be had, creates the hidden window, runs the
  // start-up handler and shows the window; the panel follows once the window's
  // first frame is on screen. Returns false after telling the user when the
  // panel cannot be had; by then no window exists, no address has been opened
  // and the settings file is untouched.
  bool Start();

  // The window; valid after a successful Start().
  MainWindow& window() { return *window_; }

  // The save at the end of the run, once (Lifecycle::SaveOnce). Every way a
  // run ends comes through here.
  void SaveOnce();

  // Ends the run like a close: saves, then closes the window. Used when the
  // process is asked to stop.
  void EndRun();

  // The session manager asks for the state to be saved
  // (Lifecycle::SaveForSession); the window stays open and the run goes on.
  void SaveForSession(SessionInteraction& session);

 private:
  void AttachPanel();

  QtServices& services_;
  Services core_;
  SettingsPlace place_;
  SettingsFile settings_;
  bool engineSandboxed_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<Lifecycle> life_;
};

// Whether Qt WebEngine will run its pages in its sandbox, for a process of
// user `uid` in `environment`: not for root (the program turns it off, as
// Chromium refuses it there), nor when the environment or the engine's flags
// turn it off or run everything in one process.
bool WebEngineSandboxed(unsigned uid, const QProcessEnvironment& environment);

// The whole run in a QApplication that exists already: 0 after the window is
// closed, -1 when the web panel cannot be had. A termination signal ends the
// run like a close; a session save request saves and goes on; the settings are
// saved once at the end, also when the application quits with the window still
// open.
int RunProgram(QtServices& services, const SettingsPlace& place);

// Installs Qt's own Chinese translation (qtbase_zh_CN.qm) in `app`, so that the
// standard entries Qt adds (the edit boxes' context menus, the save dialog)
// speak the window's language whatever the system's. False when the file is
// not there: those entries then stay in English.
bool InstallQtTranslation(QCoreApplication& app);

}  // namespace vormaline
