#pragma once

// What the settings store needs from the operating system, in one place:
// reading a whole file, telling whether a file or folder may be written, and
// replacing a file under a lock as one durable, atomic step. Each platform has
// its own implementation file; this header names no system types, so that the
// rest of settings/ stays the same everywhere.

#include <filesystem>
#include <functional>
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

// The next two serve only where the settings file lives (location.h), which
// the window uses; the window is built for Linux only, so these have no
// Windows implementation.

// True when this user can create and rename files in the folder.
bool CanCreateFilesIn(const std::filesystem::path& dir);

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

// One locked read-modify-replace of `path`. A link at `path` is followed, so
// that the file it names is replaced and the link stays. Concurrent callers,
// in this process or another, run one after the other. Readers see the old
// file or the new one, never a part of either, also when the process or the
// machine stops at any moment; a missing file appears complete in one step.
// A read-only file (see IsReadOnly) is refused with permission_denied. On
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
