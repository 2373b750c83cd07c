#pragma once

// Where the settings file lives: beside the program when this user can write
// there (the portable way), else in the user's own configuration folder,
// seeded from an administrator's file beside the program when there is one.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace vormaline {

// What the placement reads from the environment.
struct SettingsEnvironment {
  std::optional<std::string> xdgConfigHome;  // XDG_CONFIG_HOME
  std::optional<std::string> home;           // HOME

  static SettingsEnvironment FromProcess();
};

struct SettingsPlace {
  std::filesystem::path file;  // the settings file used for this run
  std::filesystem::path seed;  // an administrator's file beside the program to copy at
                               // first start; empty if none
  bool besideProgram = false;
};

// The folder name inside the user's configuration folder.
inline constexpr const char* kUserFolderName = "vormaline";

// Decides only; creates nothing. The program's folder counts as writable when
// this user may create and rename files in it: a save writes a temporary file
// there. The user's folder is $XDG_CONFIG_HOME/vormaline when that is set to
// an absolute path, else $HOME/.config/vormaline. Without a usable home, the
// file stays beside the program, where saving then fails and says so.
SettingsPlace ChooseSettingsPlace(const std::filesystem::path& programDir,
                                  const SettingsEnvironment& env);

// Makes the chosen place ready: creates the user's folder (private to the
// user) and, when the file does not exist yet, copies the seed into it byte
// for byte, complete in one step. Does nothing for a file beside the program.
// Without a seed the file stays missing, for the built-in values to seed it.
std::error_code PrepareSettingsPlace(const SettingsPlace& place);

}  // namespace vormaline
