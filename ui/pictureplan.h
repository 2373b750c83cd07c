#pragma once

#include <cstdint>
#include <string>

#include "sheet/timestamp.h"

namespace vormaline {

// The sheet as a picture, for chat clients that would draw the pasted text in a
// proportional face and break the banner's box. The text is set on a grid in
// which a character takes as many cells as its GBK form has bytes (two for a
// character GBK lacks), so the banner's three 44-byte lines end in the same
// column whatever face draws the glyphs. This is the plan; each front end
// draws it with its own face.

// Taller or wider pictures fail in common painters and are refused by chat clients.
inline constexpr int kSheetPictureMaxPixels = 32000;

// Cells a character takes: one for a one-byte GBK character, two for every other.
constexpr int CellsOf(char32_t c) { return c < 0x80 ? 1 : 2; }

struct PicturePlan {
  int lines = 0;           // lines of the text
  int columns = 0;         // cells of its longest line
  double ratio = 1;        // device pixels per logical pixel
  std::int64_t width = 0;  // device pixels, a margin of one cell (line) all round
  std::int64_t height = 0;
  bool tooTall = false;
  bool tooWide = false;

  bool Fits() const { return !tooTall && !tooWide; }
};

// The grid for `lines` lines whose longest takes `columns` cells, on cells of
// `cellWidth` × `lineHeight` logical pixels: at `screenRatio` but at least 2
// device pixels per logical pixel, sharp when a chat client scales it up,
// stepping down to 1 when that would exceed kSheetPictureMaxPixels.
PicturePlan PlanPicture(int lines, int columns, int cellWidth, int lineHeight, double screenRatio);

// What to tell the user when a picture failed for its size (GBK); empty when it fits.
std::string PictureLimitMessage(const PicturePlan& plan);

// The same for a front end's drawn picture, which tells its lines, columns
// and limits in fields of the same names.
template <typename Picture>
std::string PictureLimitMessageOf(const Picture& picture) {
  PicturePlan plan;
  plan.lines = picture.lines;
  plan.columns = picture.columns;
  plan.tooTall = picture.tooTall;
  plan.tooWide = picture.tooWide;
  return PictureLimitMessage(plan);
}

// The name the save proposes, GBK: 对阵表-20240305-0807.png
std::string DefaultPictureName(const LocalTime& time);

// The titles of the two picture entries' messages, GBK.
std::string CopyPictureTitle();
std::string SavePictureTitle();

}  // namespace vormaline
