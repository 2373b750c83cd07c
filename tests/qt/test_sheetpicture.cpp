#include <QFile>
#include <QTest>
#include <optional>

#include "qt/gbktext.h"
#include "qt/sheetpicture.h"
#include "support/files.h"
#include "support/picturecases.h"

namespace {

using vormaline::DrawSheetPicture;
using vormaline::DrawSheetPictureGbk;
using vormaline::SheetGrid;
using vormaline::SheetPicture;

using vormaline::test::Fixture;

struct Ink {
  int left = 0;  // first and last device pixel column with ink
  int right = 0;
};

// Where the ink of text line `line` (0-based) lies between the cells
// [fromCell, toCell) of the grid; nothing when that part is blank.
std::optional<Ink> InkOf(const SheetPicture& picture, int line, int fromCell = 0,
                         int toCell = 1 << 20) {
  const QImage& image = picture.image;
  const qreal ratio = image.devicePixelRatio();
  const int cell = SheetGrid().cellWidth;
  const int row = SheetGrid().lineHeight;
  const int top = qRound((line + 1) * row * ratio);
  const int bottom = qRound((line + 2) * row * ratio);
  const int from = qRound((fromCell + 1) * cell * ratio);
  const int to = std::min(image.width(), qRound((toCell + 1) * cell * ratio));
  std::optional<Ink> ink;
  for (int y = top; y < bottom; ++y) {
    const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = from; x < to; ++x) {
      if (qGray(pixels[x]) >= 160) continue;
      if (!ink) ink = Ink{x, x};
      ink->left = std::min(ink->left, x);
      ink->right = std::max(ink->right, x);
    }
  }
  return ink;
}

// Device pixels of the left edge of cell `cell` (0-based) of the grid.
qreal CellX(const SheetPicture& picture, int cell) {
  return (cell + 1) * SheetGrid().cellWidth * picture.image.devicePixelRatio();
}

}  // namespace

class SheetPictureTest : public QObject {
  Q_OBJECT

 private slots:
  void bannerBoxCloses_data() {
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("columns");
    for (const vormaline::test::BannerCase& sheet : vormaline::test::kBannerCases)
      QTest::newRow(sheet.name) << QByteArray(sheet.fixture) << sheet.lines << sheet.columns;
  }
  void bannerBoxCloses() {
    QFETCH(QByteArray, fixture);
    QFETCH(int, lines);
    QFETCH(int, columns);
    const SheetPicture picture = DrawSheetPictureGbk(Fixture(fixture.constData()), 1);
    QVERIFY(!picture.image.isNull());
    QCOMPARE(picture.lines, lines);
    QCOMPARE(picture.columns, columns);
    const QStringList texts =
        vormaline::SheetPictureLines(vormaline::FromGbk(Fixture(fixture.constData())));
    for (int line = 0; line < vormaline::test::kBannerLines; ++line) {
      int cells = 0;
      for (char32_t c : texts[line].toUcs4()) cells += vormaline::CellsOf(c);
      QCOMPARE(cells, vormaline::test::kBannerCells);
    }

    // The three box lines are 44 cells each; a closed box has its sides in
    // the same columns on all three, symmetric within those 44 cells.
    const qreal halfCell = SheetGrid().cellWidth * picture.image.devicePixelRatio() / 2;
    const qreal boxLeft = CellX(picture, 0);
    const qreal boxRight = CellX(picture, vormaline::test::kBannerCells);
    std::vector<Ink> box;
    for (int line = 0; line < vormaline::test::kBannerLines; ++line) {
      const std::optional<Ink> ink = InkOf(picture, line);
      QVERIFY(ink.has_value());
      QVERIFY2(ink->left >= boxLeft && ink->right < boxRight,
               qPrintable(QStringLiteral("line %1 leaves its 44 cells").arg(line + 1)));
      box.push_back(*ink);
    }
    for (const Ink& ink : box) {
      QVERIFY2(std::abs(ink.left - box[0].left) <= halfCell, "left side is not one column");
      QVERIFY2(std::abs(ink.right - box[0].right) <= halfCell, "right side is not one column");
    }
    QVERIFY(std::abs((box[0].left - boxLeft) - (boxRight - 1 - box[0].right)) <= halfCell);
  }

  void charactersTakeTheirGbkWidth() {
    // The clan line of the tricky names, "  〖亅|〗家族● VS ●家族〖Kim😀〗 ": its
    // closing 〗 takes cells 32 and 33 (0-based), the emoji two cells before
    // it, and a blank follows, whatever the widths of the glyphs before.
    const SheetPicture picture = DrawSheetPictureGbk(Fixture("tricky_names_sheet.txt"), 1);
    const std::optional<Ink> clans = InkOf(picture, 3);
    QVERIFY(clans.has_value());
    QVERIFY(clans->right >= CellX(picture, 32) && clans->right < CellX(picture, 34));

    // "a😀b" over "a  b": the emoji takes two cells, so both b's are in the
    // same cell, and the emoji's face leaves the next line where it was.
    const SheetPicture emoji = DrawSheetPicture(QStringLiteral("a😀b\na  b\nc\n"), 1);
    QCOMPARE(emoji.columns, 4);
    QCOMPARE(emoji.lines, 3);
    const std::optional<Ink> b1 = InkOf(emoji, 0, 3, 4);
    const std::optional<Ink> b2 = InkOf(emoji, 1, 3, 4);
    QVERIFY(b1 && b2);
    QCOMPARE(b1->left, b2->left);
    QCOMPARE(b1->right, b2->right);
    QVERIFY(InkOf(emoji, 2, 0, 1).has_value());
    QVERIFY(!InkOf(emoji, 2, 1).has_value());
  }

  void sizeFollowsTheCells_data() {
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<qreal>("ratio");
    for (const vormaline::test::ScaleCase& scale : vormaline::test::kScaleCases)
      QTest::newRow(scale.name) << qreal(scale.screenRatio) << qreal(scale.ratio);
  }
  void sizeFollowsTheCells() {
    QFETCH(qreal, screenRatio);
    QFETCH(qreal, ratio);
    const int cell = SheetGrid().cellWidth;
    const int row = SheetGrid().lineHeight;
    QVERIFY(cell >= 8);
    const SheetPicture picture = DrawSheetPictureGbk(Fixture("seeded_sheet.txt"), screenRatio);
    QCOMPARE(picture.lines, 17);
    QCOMPARE(picture.image.devicePixelRatio(), ratio);
    // The longest line and the lines, with a margin of one cell around them.
    QCOMPARE(picture.image.width(), qCeil((44 + 2) * cell * ratio));
    QCOMPARE(picture.image.height(), qCeil((17 + 2) * row * ratio));
    QCOMPARE(picture.image.pixelColor(0, 0), QColor(Qt::white));
  }

  void emptyTextGivesNoPicture() {
    const SheetPicture picture = DrawSheetPicture(QString(), 2);
    QVERIFY(picture.image.isNull());
    QVERIFY(!picture.tooTall && !picture.tooWide);
  }

  void limits() {
    const int row = SheetGrid().lineHeight;
    const int cell = SheetGrid().cellWidth;
    // The most lines that fit at scale 1; twice their height would not fit.
    const int most = vormaline::kSheetPictureMaxPixels / row - 2;
    const SheetPicture tall = DrawSheetPicture(QStringLiteral("x\n").repeated(most), 2);
    QCOMPARE(tall.image.devicePixelRatio(), qreal(1));
    QCOMPARE(tall.image.height(), (most + 2) * row);
    QVERIFY(vormaline::SheetPictureLimitMessage(tall).empty());

    const SheetPicture tooTall = DrawSheetPicture(QStringLiteral("x\n").repeated(most + 1), 2);
    QVERIFY(tooTall.image.isNull());
    QVERIFY(tooTall.tooTall);
    QVERIFY(vormaline::SheetPictureLimitMessage(tooTall).find(
                vormaline::test::TooLongWords(most + 1)) != std::string::npos);
    QCOMPARE(tooTall.lines, most + 1);

    const int widest = vormaline::kSheetPictureMaxPixels / cell - 2;
    const SheetPicture tooWide = DrawSheetPicture(QString(widest + 1, QLatin1Char('x')), 2);
    QVERIFY(tooWide.image.isNull());
    QVERIFY(tooWide.tooWide);
    QCOMPARE(tooWide.columns, widest + 1);
    QVERIFY(vormaline::SheetPictureLimitMessage(tooWide).find(
                vormaline::test::TooWideWords(widest + 1)) != std::string::npos);
  }
};

QTEST_MAIN(SheetPictureTest)
#include "test_sheetpicture.moc"
