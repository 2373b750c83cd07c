#pragma once

// What the settings store needs from the operating system, in one place:
// reading a whole file, telling whether a file or folder may be written, and
// replacing a file under a lock as one durable, atomic step. Each platform has
// its own implementation file; this header names no system types, so that the
// rest of settings/ stays the same everywhere.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vormaline::platform {

// The whole content of a regular file. A folder gives is_a_directory, any
// other kind of entry invalid_argument; `out` is then unspecified.
std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& out);

// True when an entry of that name exists, of any kind; a link is not followed.
bool EntryExists(const std::filesystem::path& path);

// True when the file exists and must not be changed: this user may not write
// it, or none of its write permission bits is set (which an administrator,
// who passes every permission check, honours as well).
bool IsReadOnly(const std::filesystem::path& path);

// True when this user may give the file its write permission back: its
// owner, or an administrator. Only then may a message ask for that.
bool MayChangePermissions(const std::filesystem::path& path);

// The entry a symbolic link at `path` finally names, following a chain of
// links, each relative target taken from its own link's folder; the entry
// need not exist. Empty when `path` is no link, and always on Windows, where
// a link at the file's place is replaced rather than followed.
std::filesystem::path LinkTarget(const std::filesystem::path& path);

// What the placement of the settings file (location.h) asks of the system.

// True when this user may keep the settings file at `file`: may create and
// rename files in its folder and, when the file exists, may write it (or
// owns it, frozen on purpose) and may rename over it, which a folder with
// the sticky bit allows only to the owner of the file or of the folder. A
// folder of that name leaves no place for the file.
bool MayKeepFileAt(const std::filesystem::path& file);

// True when other users may run a program from the folder: on POSIX, every
// folder on the way to it lets its group or others through; on Windows, it
// lies in a Program Files folder.
bool OthersMayRunFrom(const std::filesystem::path& dir);

// True when this process runs with an administrator's privilege: effective
// user 0 on POSIX, an elevated administrator on Windows.
bool RunsPrivileged();

// The system's folder for temporary files, in its long form (Windows: where
// Explorer unpacks a program started from inside a zip); empty on POSIX,
// where a program is not started from there.
std::filesystem::path TemporaryFolder();

// This user's home folder by the user database (POSIX); empty when none.
std::filesystem::path AccountHomeFolder();

// An environment variable's value as a path, as the system spells it
// (UTF-16 on Windows); nothing when it is unset.
std::optional<std::filesystem::path> EnvironmentPath(const char* name);

// Creates the folder and any missing parents, each new one private to this
// user. An existing folder is left as it is.
std::error_code CreatePrivateDirectories(const std::filesystem::path& dir);

// Computes a file's new content from its current bytes (empty for a missing
// file) into `updated`, replacing whatever it holds: its memory may be that
// of an earlier rewrite. An error abandons the replacement; `changed` left
// false keeps the file as it is.
using Rewrite =
    std::function<std::error_code(std::string_view current, std::string& updated, bool& changed)>;

enum class IfExists {
  kRewrite,  // lock it, read it, rewrite it
  kKeep,     // leave it alone and answer file_exists: only a missing file is created
};

// One locked read-modify-replace of `path`. A link at `path` is followed (see
// LinkTarget), so that the file it names is created or replaced and the link
// stays; where that file cannot be made, the call fails at once. Concurrent callers,
// in this process or another, run one after the other. Readers see the old
// file or the new one, never a part of either, also when the process or the
// machine stops at any moment; a missing file appears complete in one step.
// A read-only file (see IsReadOnly) is read, and refused with
// permission_denied only when the rewrite would change it. The new file
// keeps the old one's permissions, access list and extended attributes. On
// failure nothing is changed and nothing is left beside the file.
std::error_code ReplaceFile(const std::filesystem::path& path, IfExists ifExists,
                            const Rewrite& rewrite);

namespace testing {

// Faults the tests plant where the system cannot be made to produce them.
struct Faults {
  // When set, taking the lock answers this instead of asking the system.
  std::error_code lockError;
  // When set, supplies the names tried for temporary files, in order.
  std::function<std::filesystem::path(const std::filesystem::path& target)> tempName;
};

#if VORMALINE_FAULT_HOOKS
// Replaces the planted faults for this process; Faults{} removes them. Only
// in a build with tests: the program itself has no way to plant any.
void SetFaults(Faults faults);
#endif

}  // namespace testing
}  // namespace vormaline::platform
