// Saving, seeding and loading the working state, each beside the least any
// implementation must do with the same file in the same run:
//   SaveState   vs one durable replacement of the saved file's bytes
//               (temporary file, write, fsync, rename, fsync of the folder);
//   SeedDefaults vs the same durable write of the seeded file into a folder
//               where it does not exist yet;
//   LoadLastState vs one read of the whole file.
// The durable baselines write bytes already in memory: the save also has to
// read the file and edit it, so the ratio shows what that costs on top.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/workingstate.h"

namespace {

using vormaline::SettingsFile;
using vormaline::WorkingState;

int RosterSize() { return std::getenv("VORMALINE_BENCH_SMOKE") ? 200 : 20000; }

// Two states that differ in every item, so that every save changes the file.
WorkingState MakeState(char tag) {
  WorkingState state;
  state.fields = {std::string("motto ") + tag,  std::string("rules ") + tag,
                  std::string("venue ") + tag,  std::string("5937") + tag,
                  std::string("org ") + tag,    std::string("clan A ") + tag,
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
  const std::filesystem::path& path() const { return path_; }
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

// The least a durable replacement needs: the new bytes on disk under another
// name, renamed over the file, and the rename itself on disk.
void WriteDurable(const std::filesystem::path& path, const std::string& bytes) {
  const std::string temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::abort();
  }
  std::filesystem::rename(temp, path);
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) std::abort();
  ::close(dir);
}

// The file after SeedDefaults and a save of `state`, as bytes.
std::string SavedBytes(const WorkingState& state) {
  Dir dir;
  SettingsFile file(dir.file());
  vormaline::SeedDefaults(file);
  vormaline::SaveState(file, state);
  return ReadAll(dir.file());
}

using Clock = std::chrono::steady_clock;

// This thread's processor time: beside the wall time, which a busy shared
// disk's flushes swing by milliseconds, it shows what the work itself costs.
Clock::duration ThreadCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The middle one of the durations: a flush of the shared disk now and then
// takes many times the usual, and would otherwise decide which side looks
// slower.
double MedianMs(std::vector<Clock::duration> took) {
  std::sort(took.begin(), took.end());
  return took.empty() ? 0 : Milliseconds(took[took.size() / 2]);
}

// Runs the operation and its baseline alternately, each timed on its own, so
// that both see the same moments of a shared disk. The benchmark's time is
// the operation's; "op_ms" and "baseline_ms" are the medians of each, "ratio"
// theirs, and "op_cpu_ms" and "baseline_cpu_ms" the mean processor time of
// each.
template <typename Operation, typename Baseline, typename Prepare>
void Paired(benchmark::State& st, Operation operation, Baseline baseline, Prepare prepare) {
  std::vector<Clock::duration> took[2];
  Clock::duration cpu[2] = {};
  int turn = 0;
  for (auto _ : st) {
    for (int k = 0; k < 2; ++k) {
      const int which = (turn + k) % 2;
      prepare(which);
      const auto startCpu = ThreadCpuTime();
      const auto start = Clock::now();
      if (which == 0) {
        operation();
      } else {
        baseline();
      }
      took[which].push_back(Clock::now() - start);
      cpu[which] += ThreadCpuTime() - startCpu;
    }
    st.SetIterationTime(std::chrono::duration<double>(took[0].back()).count());
    turn ^= 1;
  }
  const double n = static_cast<double>(st.iterations());
  const double op = MedianMs(took[0]);
  const double base = MedianMs(took[1]);
  st.counters["op_ms"] = op;
  st.counters["baseline_ms"] = base;
  st.counters["ratio"] = op / base;
  st.counters["op_cpu_ms"] = Milliseconds(cpu[0]) / n;
  st.counters["baseline_cpu_ms"] = Milliseconds(cpu[1]) / n;
}

// SaveState with two large rosters, the state changing at every save, beside
// one durable replacement of the same file with the saved bytes.
void SaveStateVsOneDurableRewrite(benchmark::State& st) {
  Dir dir;
  SettingsFile file(dir.file());
  vormaline::SeedDefaults(file);
  const WorkingState states[2] = {MakeState('a'), MakeState('b')};
  const std::string bytes[2] = {SavedBytes(states[0]), SavedBytes(states[1])};
  vormaline::SaveState(file, states[1]);
  Dir other;
  WriteDurable(other.file(), bytes[1]);
  int save = 0, write = 0;
  Paired(
      st,
      [&] {
        if (vormaline::SaveState(file, states[save ^= 1])) st.SkipWithError("save failed");
      },
      [&] { WriteDurable(other.file(), bytes[write ^= 1]); }, [](int) {});
  st.counters["file_bytes"] = static_cast<double>(bytes[0].size());
}

// First start: SeedDefaults into a folder without the file, beside one
// durable write of the seeded file into a folder without it.
void SeedDefaultsVsOneDurableWrite(benchmark::State& st) {
  Dir dir, other;
  SettingsFile file(dir.file());
  vormaline::SeedDefaults(file);
  const std::string seeded = ReadAll(dir.file());
  Paired(
      st, [&] { vormaline::SeedDefaults(file); }, [&] { WriteDurable(other.file(), seeded); },
      [&](int which) { std::filesystem::remove(which == 0 ? dir.file() : other.file()); });
  if (ReadAll(dir.file()) != seeded) st.SkipWithError("not seeded");
}

// LoadLastState beside one read of the whole file.
void LoadLastStateVsOneRead(benchmark::State& st) {
  Dir dir;
  SettingsFile file(dir.file());
  vormaline::SeedDefaults(file);
  vormaline::SaveState(file, MakeState('a'));
  Paired(
      st, [&] { benchmark::DoNotOptimize(vormaline::LoadLastState(file)); },
      [&] { benchmark::DoNotOptimize(ReadAll(dir.file())); }, [](int) {});
}

BENCHMARK(SaveStateVsOneDurableRewrite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SeedDefaultsVsOneDurableWrite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLastStateVsOneRead)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
