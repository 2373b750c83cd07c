#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <string_view>

#include "ui/pictureplan.h"

namespace vormaline {

// The sheet drawn as a picture on the grid that ui/pictureplan.h plans.

// The face and the grid it is set on, in logical pixels (scale 1).
struct SheetPictureGrid {
  QFont font;
  int cellWidth = 0;   // one cell; a Chinese character takes two
  int lineHeight = 0;  // one line, and the top and bottom margin
};

// The grid every picture is drawn on: Noto Sans Mono CJK SC when it is there,
// the system's fixed-pitch face otherwise.
const SheetPictureGrid& SheetGrid();

// The lines as the picture shows them; a final line break adds no empty line.
QStringList SheetPictureLines(const QString& text);

struct SheetPicture {
  QImage image;     // null when the text is empty or the picture would be too large
  int lines = 0;    // lines of the text
  int columns = 0;  // cells of its longest line
  bool tooTall = false;
  bool tooWide = false;
};

// Draws `text` (line breaks '\n') dark on white with a margin of one cell, at
// `screenRatio` but at least 2 device pixels per logical pixel, stepping down
// to 1 when the picture would exceed kSheetPictureMaxPixels.
SheetPicture DrawSheetPicture(const QString& text, qreal screenRatio);
// The same for the program's GBK bytes with CR LF line ends.
SheetPicture DrawSheetPictureGbk(std::string_view gbk, qreal screenRatio);

// What to tell the user when a picture failed for its size, GBK (ui/pictureplan.h).
std::string SheetPictureLimitMessage(const SheetPicture& picture);

}  // namespace vormaline
