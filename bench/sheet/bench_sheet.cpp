// SplitText on a large roster text beside a plain memchr scan for CR over the
// same bytes (the practical limit), and ComposeMatchSheet per pairing line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "sheet/matchsheet.h"
#include "sheet/splittext.h"
#include "sheet/splitviews.h"

namespace {

bool Smoke() { return std::getenv("VORMALINE_BENCH_SMOKE") != nullptr; }

// GBK names of 2 to 12 bytes (mostly two-byte characters, some ASCII), CR LF between them.
std::string RosterText(std::size_t bytes) {
  std::mt19937 random(7);
  std::string text;
  text.reserve(bytes + 16);
  while (text.size() < bytes) {
    const int length = 2 + static_cast<int>(random() % 11);
    for (int i = 0; i < length;) {
      if (random() % 4 == 0 || i + 1 == length) {
        text += static_cast<char>('a' + random() % 26);
        ++i;
      } else {
        text += static_cast<char>(0xB0 + random() % 0x47);  // lead byte
        text += static_cast<char>(0x40 + random() % 0xBF);  // trail byte, 0x7C included
        i += 2;
      }
    }
    text += "\r\n";
  }
  return text;
}

const std::string& BigRoster() {
  static const std::string text = RosterText(Smoke() ? (1u << 20) : (64u << 20));
  return text;
}

void BM_MemchrCr(benchmark::State& state) {
  const std::string& text = BigRoster();
  for (auto _ : state) {
    std::size_t count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (
        (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))))) {
      ++count;
      ++p;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrCr)->Unit(benchmark::kMillisecond);

void BM_SplitTextCrLf(benchmark::State& state) {
  const std::string& text = BigRoster();
  for (auto _ : state) {
    auto members = vormaline::SplitText(text, "\r\n");
    benchmark::DoNotOptimize(members.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitTextCrLf)->Unit(benchmark::kMillisecond);

// The same scan without making a string of every member: shows how much of
// SplitText's time goes to the list of millions of new strings.
void BM_SplitViewsCrLf(benchmark::State& state) {
  const std::string& text = BigRoster();
  for (auto _ : state) {
    auto members = vormaline::SplitViews(text, "\r\n");
    benchmark::DoNotOptimize(members.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitViewsCrLf)->Unit(benchmark::kMillisecond);

void BM_ComposeMatchSheet(benchmark::State& state) {
  const std::size_t pairs = Smoke() ? 1000 : static_cast<std::size_t>(state.range(0));
  vormaline::MatchSheet sheet;
  sheet.firstClan = "Yarrox";
  sheet.secondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";
  const std::string names = RosterText(pairs * 9);
  auto members = vormaline::SplitText(names, "\r\n");
  members.resize(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    sheet.firstRoster += members[i] + "\r\n";
    sheet.secondRoster += members[pairs - 1 - i] + "\r\n";
  }
  for (auto _ : state) {
    auto composed = vormaline::ComposeMatchSheet(sheet);
    benchmark::DoNotOptimize(composed.lines.data());
  }
  // A rate of (lines / 1e9) per second, inverted, is nanoseconds per line.
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pairs) / 1e9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposeMatchSheet)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
