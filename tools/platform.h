#pragma once

// What vormaline-sheet needs from the system beyond the C runtime's
// descriptors: opening files, writing to the standard streams, paths named on
// the command line. platform_posix.cpp and platform_win.cpp implement it.

#include <filesystem>
#include <string>
#include <string_view>

namespace vormaline::tools::platform {

// What a write to standard output or standard error carries.
enum class Content {
  kText,   // UTF-8: a Windows console is given it as characters
  kBytes,  // written as they are, wherever they go
};

// Writes all of `bytes` to descriptor `fd`; false when the system refused.
bool WriteAll(int fd, std::string_view bytes, Content content);

// Readies standard output for a long sheet (a pipe widened where the system allows).
void PrepareOutput(int fd);

// Opens a file for reading only, returning its descriptor; -1 with the
// errno value in `error` when that fails. A folder counts as unreadable
// (EISDIR), as it does for every system's reader.
int OpenForReading(const std::filesystem::path& path, int& error);

// Whether nothing, not even a dangling link, is at `path`.
bool IsMissing(const std::filesystem::path& path);

// A path named on the command line (UTF-8), and a path as the messages show it (UTF-8).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace vormaline::tools::platform
