#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/sheettool.h"

int main(int argc, char* argv[]) {
  // The settings file the program uses is found from the folder both are installed in.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path programDir =
      error ? std::filesystem::current_path(error) : self.parent_path();
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vormaline::tools::RunSheetTool(args, programDir);
}
