#pragma once

#include <functional>
#include <string>
#include <system_error>

#include "settings/settingsfile.h"
#include "ui/services.h"
#include "ui/window.h"

namespace vormaline {

// What the session manager lets the program do while it saves for the
// session: ask the user something, then let the session go on.
class SessionInteraction {
 public:
  virtual ~SessionInteraction() = default;
  // Asks for leave to talk to the user; may wait until it is the program's turn.
  virtual bool Allow() = 0;
  // Ends the talk that Allow() granted.
  virtual void Release() = 0;
};

// The window's life between its creation and its close, whatever toolkit
// carries it: the start-up handler's order, the one save at the end of the
// run, and the session's saves before it.
class Lifecycle {
 public:
  // All three must outlive this.
  Lifecycle(Window& window, SettingsFile& settings, Services& services);

  // The start-up handler, run once before the window is first shown: the shop
  // page (while no file has been touched), the time, the pairs' starting
  // buttons, then `prepareSettings` (the front end's: the user's folder and
  // an administrator's seed), the seeds and the saved state.
  void RunStartupHandler(const std::function<void()>& prepareSettings);

  // Saves the working state into the settings file, the first time only, and
  // warns when that fails. Every way a run ends comes through here.
  void SaveOnce();

  // The session manager asks for the state to be saved (a checkpoint, or a
  // log-out that may still be cancelled): saves, and leaves the window open;
  // the save of the close still follows. A failed save is shown only when
  // `session` allows talking to the user; otherwise its reason goes to stderr
  // and is shown at the close if that save fails too.
  void SaveForSession(SessionInteraction& session);

  bool Saved() const { return saved_; }

 private:
  Window& window_;
  SettingsFile& settings_;
  Services& services_;
  bool saved_ = false;
  std::string sessionSaveFailure_;  // GBK, not yet shown to the user
};

// The messages of a failed save, GBK: a file frozen on purpose (read-only)
// is no error, and the user is told how to keep the text next time.
std::string SaveFailureTitle(const std::error_code& error, const SettingsFile& settings);
std::string SaveFailureText(const std::error_code& error, const SettingsFile& settings);

// The message when the window's web panel cannot be had at start, GBK.
std::string StartFailureTitle();
std::string StartFailureText();

}  // namespace vormaline
