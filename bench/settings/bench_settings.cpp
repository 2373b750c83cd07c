// Saving and loading the working state with two large rosters, beside the
// least any implementation must do: read the whole file once per access and
// write it once more per write access.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/workingstate.h"

namespace {

using vormaline::SettingsFile;
using vormaline::WorkingState;

int RosterSize() { return std::getenv("VORMALINE_BENCH_SMOKE") ? 200 : 20000; }

// Two states that differ in every item, so that every write changes the file.
WorkingState MakeState(char tag) {
  WorkingState state;
  state.fields = {std::string("motto ") + tag, std::string("rules ") + tag,
                  std::string("venue ") + tag, std::string("5937") + tag,
                  std::string("org ") + tag,   std::string("clan A ") + tag,
                  std::string("clan B ") + tag, ""};
  for (int i = 0; i < RosterSize(); ++i) {
    // "成员" and a number: about ten bytes a member.
    state.firstRoster.push_back("\xB3\xC9\xD4\xB1" + std::to_string(i) + tag);
    state.secondRoster.push_back("\xB3\xC9\xD4\xB1" + std::to_string(i) + tag);
  }
  return state;
}

class Dir {
 public:
  Dir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vormaline-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Dir() { std::filesystem::remove_all(path_); }
  std::filesystem::path file() const { return path_ / "settings.ini"; }

 private:
  std::filesystem::path path_;
};

std::string ReadAll(const std::filesystem::path& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WritePlain(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteDurable(const std::filesystem::path& path, const std::string& bytes) {
  const std::string temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0) {
    std::abort();
  }
  ::close(fd);
  std::filesystem::rename(temp, path);
}

void SaveThenLoad(benchmark::State& st) {
  Dir dir;
  SettingsFile file(dir.file());
  vormaline::SeedDefaults(file);
  const WorkingState states[2] = {MakeState('a'), MakeState('b')};
  vormaline::SaveState(file, states[1]);
  int turn = 0;
  for (auto _ : st) {
    if (vormaline::SaveState(file, states[turn ^= 1])) st.SkipWithError("save failed");
    benchmark::DoNotOptimize(vormaline::LoadLastState(file));
  }
  st.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(dir.file()));
}

// Nine writes and nine reads, each touching the whole file once.
template <void (*Write)(const std::filesystem::path&, const std::string&)>
void Limit(benchmark::State& st) {
  Dir dir;
  SettingsFile file(dir.file());
  vormaline::SeedDefaults(file);
  vormaline::SaveState(file, MakeState('a'));
  for (auto _ : st) {
    for (int i = 0; i < 9; ++i) Write(dir.file(), ReadAll(dir.file()));
    for (int i = 0; i < 9; ++i) benchmark::DoNotOptimize(ReadAll(dir.file()));
  }
}

BENCHMARK(SaveThenLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(Limit<WriteDurable>)->Name("LimitDurableRewrite")->Unit(benchmark::kMillisecond);
BENCHMARK(Limit<WritePlain>)->Name("LimitPlainRewrite")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
