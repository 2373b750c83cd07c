#pragma once

// vormaline-sheet: the match sheet on the command line, for chat bots and
// scripts. It composes from the program's settings file, which it only reads,
// with any part replaced from the command line.

#include <filesystem>
#include <span>
#include <string_view>

namespace vormaline::tools {

enum ExitCode : int {
  kExitOk = 0,
  kExitSettings = 1,  // the settings file is missing or unreadable, or the output failed
  kExitUsage = 2,     // bad arguments or an unreadable roster file
};

// Runs the tool: `args` without the program name; the settings file, when
// none is named, is found from `programDir`. Writes to file descriptors 1 and 2.
int RunSheetTool(std::span<const std::string_view> args, const std::filesystem::path& programDir);

}  // namespace vormaline::tools
