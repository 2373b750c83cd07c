// The window's crossing between GBK bytes and Qt's strings, both ways, on a
// long roster box: through a box's KeptText beside the crossing it replaced
// (the previous converter to UTF-8, then Qt from UTF-8), measured in the same
// run. A roster with one line that does not come back written afresh shows
// the cost of keeping it.
#include <benchmark/benchmark.h>

#include <QString>
#include <string>

#include "qt/gbktext.h"
#include "support/previous/gb18030.h"
#include "support/rosters.h"
#include "text/kepttext.h"

namespace {

using namespace vormaline;

const std::string& Roster() {
  static const std::string text = bench::RosterText(bench::Smoke() ? 1000 : 100000, 16);
  return text;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Roster().size()));
}

QString PreviousFromGbk(std::string_view gbk) {
  QString text = QString::fromStdString(previous_gb18030::ToUtf8(gbk, "\xEF\xBF\xBD"));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string PreviousToGbk(const QString& text) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  return previous_gb18030::FromUtf8(crlf.toStdString());
}

void BM_ShowPrevious(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PreviousFromGbk(Roster()).data());
  SetBytes(state);
}
BENCHMARK(BM_ShowPrevious)->Unit(benchmark::kMillisecond);

void BM_ShowKept(benchmark::State& state) {
  for (auto _ : state) {
    KeptText kept;
    benchmark::DoNotOptimize(ToQString(kept.Show(Roster())).data());
  }
  SetBytes(state);
}
BENCHMARK(BM_ShowKept)->Unit(benchmark::kMillisecond);

void BM_TakePrevious(benchmark::State& state) {
  const QString shown = PreviousFromGbk(Roster());
  for (auto _ : state) benchmark::DoNotOptimize(PreviousToGbk(shown).data());
  SetBytes(state);
}
BENCHMARK(BM_TakePrevious)->Unit(benchmark::kMillisecond);

void BM_TakeKept(benchmark::State& state) {
  KeptText kept;
  const QString shown = ToQString(kept.Show(Roster()));
  for (auto _ : state) benchmark::DoNotOptimize(kept.Bytes(View(shown)).data());
  SetBytes(state);
}
BENCHMARK(BM_TakeKept)->Unit(benchmark::kMillisecond);

void BM_TakeKeptWithOddLine(benchmark::State& state) {
  KeptText kept;
  const QString shown = ToQString(kept.Show("\xA2\xE3\r\n" + Roster()));
  for (auto _ : state) benchmark::DoNotOptimize(kept.Bytes(View(shown)).data());
  SetBytes(state);
}
BENCHMARK(BM_TakeKeptWithOddLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
