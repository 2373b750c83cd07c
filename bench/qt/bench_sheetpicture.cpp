// The picture of a 500-line sheet beside encoding that same picture as PNG
// with QImage::save, the step that always follows it on the way to the
// clipboard or a file.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <string>

#include "qt/gbktext.h"
#include "qt/sheetpicture.h"
#include "sheet/matchsheet.h"
#include "support/rosters.h"

namespace {

using namespace vormaline;

// The header's 12 lines and 488 pairings; fewer in smoke mode.
const QString& Sheet() {
  static const QString text = [] {
    const std::size_t pairs = bench::Smoke() ? 20 : 488;
    MatchSheet sheet;
    sheet.firstClan = "Yarrox";
    sheet.secondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";  // 鹭羽家族
    sheet.time =
        "2024\xC4\xEA"
        "3\xD4\xC2"
        "5\xC8\xD5 8\xB5\xE3"
        "7\xB7\xD6";
    sheet.firstRoster = bench::RosterText(pairs, 1);
    sheet.secondRoster = bench::RosterText(pairs, 2);
    return FromGbk(ComposeMatchSheet(sheet).text());
  }();
  return text;
}

void BM_DrawSheetPicture(benchmark::State& state) {
  for (auto _ : state) {
    SheetPicture picture = DrawSheetPicture(Sheet(), 1);
    benchmark::DoNotOptimize(picture.image.constBits());
  }
  const SheetPicture picture = DrawSheetPicture(Sheet(), 1);
  state.counters["lines"] = picture.lines;
  state.counters["height_px"] = picture.image.height();
}
BENCHMARK(BM_DrawSheetPicture)->Unit(benchmark::kMillisecond);

void BM_SavePngBaseline(benchmark::State& state) {
  const QImage image = DrawSheetPicture(Sheet(), 1).image;
  qint64 bytes = 0;
  for (auto _ : state) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SavePngBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
