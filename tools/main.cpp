#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/sheettool.h"

int main(int argc, char* argv[]) {
  // The large buffers of a long sheet (roster files, their texts, the sheet)
  // live one after another. Kept in the heap instead of each being mapped
  // and unmapped, a freed one is reused by the next: every fresh page costs
  // a fault, which for large rosters is much of the run.
  ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
  // The settings file the program uses is found from the folder both are installed in.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path programDir =
      error ? std::filesystem::current_path(error) : self.parent_path();
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vormaline::tools::RunSheetTool(args, programDir);
}
