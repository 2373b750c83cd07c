#include "qt/sheetpicture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "qt/gbktext.h"

namespace vormaline {

namespace {

// Its Latin letters are exactly half as wide as its Chinese characters, so
// text drawn in it already sits on the grid; other faces are centred in their cells.
constexpr const char* kPreferredFace = "Noto Sans Mono CJK SC";
// At 16 px Noto's half-width advance is 8 px: the smallest cell that stays legible.
constexpr int kPixelSize = 16;
constexpr int kMinCellWidth = 8;

SheetPictureGrid MakeGrid() {
  SheetPictureGrid grid;
  QFont font(QString::fromLatin1(kPreferredFace));
  font.setPixelSize(kPixelSize);
  font.setStyleHint(QFont::TypeWriter);
  if (QFontInfo(font).family() != QLatin1String(kPreferredFace)) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kPixelSize);
  }
  const QFontMetricsF metrics(font);
  const qreal half = std::max(metrics.horizontalAdvance(QLatin1Char('M')),
                              metrics.horizontalAdvance(QChar(0x4E2D)) / 2);  // 中
  grid.font = font;
  grid.cellWidth = std::max(kMinCellWidth, static_cast<int>(std::ceil(half - 0.01)));
  grid.lineHeight = static_cast<int>(std::ceil(metrics.height()));
  return grid;
}

// One character shaped once: its glyphs (from a fallback face when the grid's
// face lacks it) and where they sit relative to the top of a one-line layout.
struct Glyph {
  QList<QGlyphRun> runs;
  qreal advance = 0;
  qreal ascent = 0;
};

class GlyphCache {
 public:
  explicit GlyphCache(const QFont& font) : font_(font) {}

  const Glyph& Get(char32_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return *found;
    Glyph glyph;
    QTextLayout layout(QString::fromUcs4(&c, 1), font_);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
      glyph.advance = line.naturalTextWidth();
      glyph.ascent = line.ascent();
      glyph.runs = layout.glyphRuns();
    }
    return *glyphs_.insert(c, glyph);
  }

 private:
  QFont font_;
  QHash<char32_t, Glyph> glyphs_;
};

// Blanks and control characters take their cells and leave them empty.
bool HasInk(char32_t c) { return c > 0x20 && c != 0x7F && c != 0x3000; }

}  // namespace

const SheetPictureGrid& SheetGrid() {
  static const SheetPictureGrid grid = MakeGrid();
  return grid;
}

QStringList SheetPictureLines(const QString& text) {
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

SheetPicture DrawSheetPicture(const QString& text, qreal screenRatio) {
  SheetPicture picture;
  const QStringList lines = SheetPictureLines(text);
  if (lines.isEmpty()) return picture;
  std::vector<std::u32string> cells;  // the lines as code points, walked twice
  cells.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines) {
    QList<uint> ucs4 = line.toUcs4();
    std::u32string points(ucs4.begin(), ucs4.end());
    int width = 0;
    for (char32_t c : points) width += CellsOf(c);
    picture.columns = std::max(picture.columns, width);
    cells.push_back(std::move(points));
  }
  picture.lines = static_cast<int>(lines.size());

  const SheetPictureGrid& grid = SheetGrid();
  const PicturePlan plan =
      PlanPicture(picture.lines, picture.columns, grid.cellWidth, grid.lineHeight, screenRatio);
  picture.tooTall = plan.tooTall;
  picture.tooWide = plan.tooWide;
  if (!plan.Fits()) return picture;
  const qreal ratio = plan.ratio;

  QImage image(static_cast<int>(plan.width), static_cast<int>(plan.height), QImage::Format_RGB32);
  if (image.isNull()) {  // out of memory: as good as too large
    picture.tooTall = true;
    return picture;
  }
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);

  QPainter painter(&image);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  GlyphCache glyphs(grid.font);
  const qreal gridAscent = QFontMetricsF(grid.font).ascent();
  qreal top = grid.lineHeight;
  for (const std::u32string& line : cells) {
    qreal x = grid.cellWidth;
    for (char32_t c : line) {
      const qreal span = CellsOf(c) * grid.cellWidth;
      if (HasInk(c)) {
        const Glyph& glyph = glyphs.Get(c);
        // Centred in its cells, on the grid face's baseline.
        const QPointF at(x + (span - glyph.advance) / 2, top + gridAscent - glyph.ascent);
        for (const QGlyphRun& run : glyph.runs) painter.drawGlyphRun(at, run);
      }
      x += span;
    }
    top += grid.lineHeight;
  }
  painter.end();
  picture.image = std::move(image);
  return picture;
}

SheetPicture DrawSheetPictureGbk(std::string_view gbk, qreal screenRatio) {
  return DrawSheetPicture(FromGbk(gbk), screenRatio);
}

std::string SheetPictureLimitMessage(const SheetPicture& picture) {
  return PictureLimitMessageOf(picture);
}

}  // namespace vormaline
