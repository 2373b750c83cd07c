#pragma once

// Where the settings file lives: beside the program when this user may keep
// it there (the portable way), else in the user's own configuration folder,
// seeded from an administrator's file beside the program when there is one.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace vormaline {

// What the placement reads from the process and the system.
struct SettingsEnvironment {
  std::optional<std::string> xdgConfigHome;      // XDG_CONFIG_HOME (POSIX)
  std::optional<std::string> home;               // HOME (POSIX)
  std::filesystem::path accountHome;             // the user database's home folder (POSIX),
                                                 // asked only without an absolute HOME
                                                 // or XDG_CONFIG_HOME
  std::optional<std::filesystem::path> appData;  // %APPDATA% (Windows)
  bool privileged = false;                       // root, or an elevated administrator
  std::filesystem::path temporaryFolder;         // the system's temporary folder (Windows)

  static SettingsEnvironment FromProcess();
};

struct SettingsPlace {
  std::filesystem::path file;  // the settings file used for this run
  std::filesystem::path seed;  // an administrator's file beside the program to copy at
                               // first start; empty if none
  bool besideProgram = false;
};

// The folder name inside the user's configuration folder: POSIX, Windows.
inline constexpr const char* kUserFolderName = "vormaline";
inline constexpr const char* kAppDataFolderName = "Vormaline";

// Decides only; creates nothing. The user's folder is %APPDATA%\Vormaline
// when APPDATA is set to an absolute path (Windows), else
// $XDG_CONFIG_HOME/vormaline when that is, else $HOME/.config/vormaline,
// else the same below the home folder of the user database. The file is
// beside the program when there is no such folder, or when this user may
// keep it there (platform::MayKeepFileAt) and is not privileged in a folder
// that other users run from (platform::OthersMayRunFrom): what root or an
// elevated administrator types never becomes every user's first state. A
// program inside the temporary folder (started from a zip in Explorer, which
// unpacks it there and deletes it later) keeps its file in the user's folder
// too.
SettingsPlace ChooseSettingsPlace(const std::filesystem::path& programDir,
                                  const SettingsEnvironment& env);

// Makes the chosen place ready: creates the user's folder (private to the
// user) and, when the file does not exist yet, copies the seed into it byte
// for byte, complete in one step. Does nothing for a file beside the program.
// Without a seed the file stays missing, for the built-in values to seed it.
std::error_code PrepareSettingsPlace(const SettingsPlace& place);

}  // namespace vormaline
