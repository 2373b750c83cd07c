// The codec on a long roster's text beside what it replaced, in the same run:
// the C library's converter, which the command line called, and the previous
// converter of the files with a byte-order mark (kept under bench/support/
// previous/ for this). GBK to UTF-8 (the command line's output, writing such a
// file), UTF-8 to GBK (UTF-8 roster files, reading such a file), and the
// window's crossing to and from UTF-16 with the bytes kept (bench/ui/
// bench_gbktext holds it beside the previous crossing through Qt).

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <iconv.h>
#endif

#include <string>

#include "support/previous/gb18030.h"
#include "support/rosters.h"
#include "text/gb18030.h"
#include "text/kepttext.h"

namespace vormaline {
namespace {

const std::string& Roster() {
  static const std::string text = bench::RosterText(bench::Smoke() ? 1000 : 100000, 16);
  return text;
}

const std::string& RosterUtf8() {
  static const std::string text = gb18030::ToUtf8(Roster());
  return text;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

#ifndef _WIN32
// The whole text in one call of the C library's converter.
std::string Iconv(const char* to, const char* from, const std::string& in) {
  static thread_local std::string out;
  iconv_t cd = iconv_open(to, from);
  out.resize(in.size() * 4);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

void BM_IconvGbkToUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Iconv("UTF-8", "GB18030", Roster()).data());
  SetBytes(state, Roster().size());
}
BENCHMARK(BM_IconvGbkToUtf8)->Unit(benchmark::kMillisecond);

void BM_IconvUtf8ToGbk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Iconv("GB18030", "UTF-8", RosterUtf8()).data());
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_IconvUtf8ToGbk)->Unit(benchmark::kMillisecond);

#endif

void BM_PreviousGbkToUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(previous_gb18030::ToUtf8(Roster()).data());
  SetBytes(state, Roster().size());
}
BENCHMARK(BM_PreviousGbkToUtf8)->Unit(benchmark::kMillisecond);

void BM_PreviousUtf8ToGbk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(previous_gb18030::FromUtf8(RosterUtf8()).data());
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_PreviousUtf8ToGbk)->Unit(benchmark::kMillisecond);

void BM_PreviousWellFormedUtf8ToGbk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(previous_gb18030::FromWellFormedUtf8(RosterUtf8()));
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_PreviousWellFormedUtf8ToGbk)->Unit(benchmark::kMillisecond);

void BM_GbkToUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gb18030::ToUtf8(Roster()).data());
  SetBytes(state, Roster().size());
}
BENCHMARK(BM_GbkToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8ToGbk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gb18030::FromWellFormedUtf8(RosterUtf8()));
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_Utf8ToGbk)->Unit(benchmark::kMillisecond);

// The same as on a processor without AVX-512.
void BM_Utf8ToGbkSse2(benchmark::State& state) {
  gb18030::AllowWideReader(false);
  for (auto _ : state) benchmark::DoNotOptimize(gb18030::FromWellFormedUtf8(RosterUtf8()));
  gb18030::AllowWideReader(true);
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_Utf8ToGbkSse2)->Unit(benchmark::kMillisecond);

// The command line's check of a whole roster file before its first line;
// the argument 0 as on a processor without AVX-512.
void BM_IsUtf8(benchmark::State& state) {
  gb18030::AllowWideReader(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(gb18030::IsUtf8(RosterUtf8()));
  gb18030::AllowWideReader(true);
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_IsUtf8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Utf8ToGbkLenient(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gb18030::FromUtf8(RosterUtf8()).data());
  SetBytes(state, RosterUtf8().size());
}
BENCHMARK(BM_Utf8ToGbkLenient)->Unit(benchmark::kMillisecond);

// The window: a roster box shown from its bytes, and its bytes taken back.
void BM_ShowKept(benchmark::State& state) {
  for (auto _ : state) {
    KeptText kept;
    benchmark::DoNotOptimize(kept.Show(Roster()).data());
  }
  SetBytes(state, Roster().size());
}
BENCHMARK(BM_ShowKept)->Unit(benchmark::kMillisecond);

void BM_KeptBytes(benchmark::State& state) {
  KeptText kept;
  const std::u16string shown = kept.Show(Roster());
  for (auto _ : state) benchmark::DoNotOptimize(kept.Bytes(shown).data());
  SetBytes(state, Roster().size());
}
BENCHMARK(BM_KeptBytes)->Unit(benchmark::kMillisecond);

// The same with one line that does not come back when written afresh: every
// line is then compared with the line given at its place.
void BM_KeptBytesWithOddLine(benchmark::State& state) {
  KeptText kept;
  const std::u16string shown = kept.Show("\xA2\xE3\r\n" + Roster());
  for (auto _ : state) benchmark::DoNotOptimize(kept.Bytes(shown).data());
  SetBytes(state, Roster().size());
}
BENCHMARK(BM_KeptBytesWithOddLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vormaline

BENCHMARK_MAIN();
