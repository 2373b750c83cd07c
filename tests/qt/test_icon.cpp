#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

namespace {

const QString kResources = QStringLiteral(VORMALINE_RESOURCES);

quint16 U16(const QByteArray& data, qsizetype at) {
  return qFromLittleEndian<quint16>(data.constData() + at);
}
quint32 U32(const QByteArray& data, qsizetype at) {
  return qFromLittleEndian<quint32>(data.constData() + at);
}

}  // namespace

class IconTest : public QObject {
  Q_OBJECT

 private slots:
  // The directory and each image's bitmap header: four images, the 16-colour
  // pair first (the window takes its icons from those two).
  void icoDirectory() {
    QFile file(kResources + QStringLiteral("/vormaline.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.size() > 6);
    QCOMPARE(U16(data, 0), quint16(0));
    QCOMPARE(U16(data, 2), quint16(1));  // icon, not cursor
    QCOMPARE(U16(data, 4), quint16(4));

    struct Expected {
      int size, colourCount, bitCount;
    };
    const Expected expected[] = {{32, 16, 4}, {16, 16, 4}, {32, 0, 8}, {16, 0, 8}};
    QVERIFY(data.size() >= 6 + 4 * 16);
    for (int i = 0; i < 4; ++i) {
      const qsizetype entry = 6 + 16 * i;
      const Expected& e = expected[i];
      QCOMPARE(int(quint8(data[entry])), e.size);
      QCOMPARE(int(quint8(data[entry + 1])), e.size);
      QCOMPARE(int(quint8(data[entry + 2])), e.colourCount);
      QCOMPARE(U16(data, entry + 4), quint16(1));  // planes
      QCOMPARE(int(U16(data, entry + 6)), e.bitCount);
      const quint32 bytes = U32(data, entry + 8);
      const quint32 offset = U32(data, entry + 12);
      QVERIFY(qsizetype(offset) + qsizetype(bytes) <= data.size());

      // BITMAPINFOHEADER, then the palette, the colour bits and the 1-bit mask,
      // rows padded to four bytes; the height counts both bitmaps.
      QCOMPARE(U32(data, offset), quint32(40));
      QCOMPARE(int(U32(data, offset + 4)), e.size);
      QCOMPARE(int(U32(data, offset + 8)), 2 * e.size);
      QCOMPARE(int(U16(data, offset + 14)), e.bitCount);
      QCOMPARE(U32(data, offset + 16), quint32(0));  // uncompressed
      const int colourRow = (e.size * e.bitCount + 31) / 32 * 4;
      const int maskRow = (e.size + 31) / 32 * 4;
      const int total = 40 + 4 * (1 << e.bitCount) + (colourRow + maskRow) * e.size;
      QCOMPARE(int(bytes), total);
    }
  }

  void qtReadsEveryImage() {
    QImageReader reader(kResources + QStringLiteral("/vormaline.ico"));
    QCOMPARE(reader.imageCount(), 4);
    const int sizes[] = {32, 16, 32, 16};
    for (int i = 0; i < 4; ++i) {
      QVERIFY(reader.jumpToImage(i));
      const QImage image = reader.read();
      QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
      // Corners are clear, the middle is drawn.
      QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
      QCOMPARE(qAlpha(image.pixel(sizes[i] / 2, sizes[i] / 2)), 255);
    }
  }

  void pngIconsForDesktops_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256}) QTest::addRow("%d", size) << size;
  }
  void pngIconsForDesktops() {
    QFETCH(int, size);
    const QImage image(kResources + QStringLiteral("/vormaline-%1.png").arg(size));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
  }
};

QTEST_MAIN(IconTest)
#include "test_icon.moc"
