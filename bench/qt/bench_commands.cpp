// "开始排表" with two long rosters, from the click to the end state, beside the
// naive delivery of five appends per pairing line and a bare setPlainText of
// the finished sheet (the limit); "复制内容" of that sheet beside handing the
// box's text straight to QClipboard::setText, without the GBK crossing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <string>

#include "qt/commands.h"
#include "qt/gbktext.h"
#include "qt/mainwindow.h"
#include "qt/qtservices.h"
#include "settings/settingsfile.h"
#include "sheet/matchsheet.h"
#include "support/qtfakes.h"
#include "support/rosters.h"
#include "ui/windowstate.h"

namespace {

using namespace vormaline;

int Members() { return bench::Smoke() ? 200 : 10000; }

// One shown window with its commands, the rosters filled in.
struct Bench {
  fakes::FakeClock clock;
  QtClipboard clipboard;
  fakes::FakeLinks links;
  fakes::FakeMessages messages;
  Services services{clock, clipboard, links, messages};
  SettingsFile settings{"/nonexistent/settings.ini"};
  std::unique_ptr<MainWindow> window = MainWindow::Create();

  Bench() {
    ConnectCommands(*window, settings, services);
    window->SetText(Box::FirstRoster, bench::RosterText(Members(), 1));
    window->SetText(Box::SecondRoster, bench::RosterText(Members(), 2));
    window->show();
    QCoreApplication::processEvents();
  }

  QPushButton* Button(const char16_t* name) {
    return window->findChild<QPushButton*>(QString::fromUtf16(name));
  }
  QPlainTextEdit* Output() {
    return window->findChild<QPlainTextEdit*>(QString::fromUtf16(u"编辑框11"));
  }
};

// Made on first use and destroyed in main(), while the application still exists.
std::unique_ptr<Bench> g_bench;

Bench& TheBench() {
  if (!g_bench) g_bench = std::make_unique<Bench>();
  return *g_bench;
}

// Leaves a different text in the box between runs, as a user's second compose would find.
void ResetOutput(Bench& bench) { bench.window->SetText(Box::Output, "x"); }

void BM_ComposeClick(benchmark::State& state) {
  Bench& bench = TheBench();
  QPushButton* compose = bench.Button(u"按钮10");
  for (auto _ : state) {
    state.PauseTiming();
    ResetOutput(bench);
    state.ResumeTiming();
    compose->click();
    QCoreApplication::processEvents();
  }
  state.counters["chars"] = static_cast<double>(bench.Output()->document()->characterCount());
}
BENCHMARK(BM_ComposeClick)->Unit(benchmark::kMillisecond);

// Five appends per pairing line: number and 、, member, " []VS[] ", member, CR LF.
void BM_ComposeFiveAppendsPerLine(benchmark::State& state) {
  Bench& bench = TheBench();
  MainWindow& window = *bench.window;
  for (auto _ : state) {
    state.PauseTiming();
    ResetOutput(bench);
    state.ResumeTiming();
    const MatchSheet input = ReadMatchSheet(window);
    const ComposedSheet sheet = ComposeMatchSheet(input);
    const Roster first = RosterFromBoxText(input.firstRoster);
    const Roster second = RosterFromBoxText(input.secondRoster);
    window.SetText(Box::Output, sheet.header);
    const std::size_t n = std::max(first.size(), second.size());
    for (std::size_t i = 0; i < n; ++i) {
      window.Append(Box::Output, std::to_string(i + 1) + "\xA1\xA2");
      window.Append(Box::Output, i < first.size() ? first[i] : std::string());
      window.Append(Box::Output, " []VS[] ");
      window.Append(Box::Output, i < second.size() ? second[i] : std::string());
      window.Append(Box::Output, "\r\n");
    }
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ComposeFiveAppendsPerLine)->Unit(benchmark::kMillisecond);

// The limit: the finished sheet, already a QString, handed to the box in one call.
void BM_SetPlainTextLimit(benchmark::State& state) {
  Bench& bench = TheBench();
  const QString sheet = FromGbk(ComposeMatchSheet(ReadMatchSheet(*bench.window)).text());
  QPlainTextEdit* output = bench.Output();
  for (auto _ : state) {
    state.PauseTiming();
    ResetOutput(bench);
    state.ResumeTiming();
    output->setPlainText(sheet);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_SetPlainTextLimit)->Unit(benchmark::kMillisecond);

void BM_CopyClick(benchmark::State& state) {
  Bench& bench = TheBench();
  bench.Button(u"按钮10")->click();
  QPushButton* copy = bench.Button(u"按钮11");
  for (auto _ : state) copy->click();
  state.counters["chars"] = static_cast<double>(QGuiApplication::clipboard()->text().size());
}
BENCHMARK(BM_CopyClick)->Unit(benchmark::kMillisecond);

void BM_ClipboardSetTextLimit(benchmark::State& state) {
  Bench& bench = TheBench();
  bench.Button(u"按钮10")->click();
  QPlainTextEdit* output = bench.Output();
  for (auto _ : state) QGuiApplication::clipboard()->setText(output->toPlainText());
}
BENCHMARK(BM_ClipboardSetTextLimit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_bench.reset();
  return 0;
}
