// Draws a sheet file (GBK bytes, CR LF) as the program's picture and saves it
// as PNG; makes the README's docs/sheet.png.
// Usage: sheetpng SHEET PNG
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "qt/sheetpicture.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: sheetpng SHEET PNG\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "sheetpng: cannot read %s\n", argv[1]);
    return 1;
  }
  const QByteArray bytes = file.readAll();
  const vormaline::SheetPicture picture =
      vormaline::DrawSheetPictureGbk(std::string_view(bytes.constData(), bytes.size()), 1);
  if (picture.image.isNull() || !picture.image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "sheetpng: cannot draw or save the picture\n");
    return 1;
  }
  return 0;
}
