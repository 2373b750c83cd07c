// SplitText on a large roster text beside a plain memchr scan for CR over the
// same bytes (the practical limit), and ComposeMatchSheet per pairing line.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "sheet/matchsheet.h"
#include "sheet/splittext.h"
#include "support/rosters.h"

namespace {

using vormaline::bench::RosterText;
using vormaline::bench::Smoke;

const std::string& BigRoster() {
  // About 9.5 bytes a name with its CR LF: some 64 MB, or 1 MB in smoke mode.
  static const std::string text = RosterText(Smoke() ? 110'000 : 7'000'000, 7);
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

void BM_ComposeMatchSheet(benchmark::State& state) {
  const std::size_t pairs = Smoke() ? 1000 : static_cast<std::size_t>(state.range(0));
  vormaline::MatchSheet sheet;
  sheet.firstClan = "Yarrox";
  sheet.secondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";
  sheet.firstRoster = RosterText(pairs, 1);
  sheet.secondRoster = RosterText(pairs, 2);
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
