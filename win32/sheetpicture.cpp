#include "win32/sheetpicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ui/pictureplan.h"
#include "win32/faces.h"
#include "win32/widetext.h"

namespace vormaline::win32 {
namespace {

// At 16 px a CJK monospaced face's half-width advance is 8 px: the smallest
// cell that stays legible.
constexpr int kPixelSize = 16;
constexpr int kMinCellWidth = 8;
constexpr COLORREF kInk = RGB(0x20, 0x20, 0x20);

HFONT MakePictureFont(const std::wstring& face, int pixels) {
  LOGFONTW font{};
  font.lfHeight = -pixels;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  // Grey edges: ClearType's coloured ones belong to one screen, not to a picture.
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

int Advance(HDC dc, const wchar_t* text, int length) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  return size.cx;
}

PictureGrid MeasureGrid() {
  PictureGrid grid;
  grid.face = ChoosePictureFace(ChineseFaces(), SystemFaces().interface);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakePictureFont(grid.face, kPixelSize);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int latin = Advance(dc, L"M", 1);
  const int chinese = Advance(dc, L"\x4E2D", 1);  // 中
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  grid.cellWidth = std::max({kMinCellWidth, latin, (chinese + 1) / 2});
  grid.lineHeight = std::max(int(metrics.tmHeight), 1);
  return grid;
}

// Blanks and control characters take their cells and leave them empty.
bool HasInk(char32_t c) { return c > 0x20 && c != 0x7F && c != 0x3000; }

// One character: its code point and its UTF-16 form (one or two units).
struct Character {
  char32_t code = 0;
  wchar_t units[2] = {};
  int length = 0;
};

using Line = std::vector<Character>;

std::vector<Line> SplitLines(std::string_view gbk) {
  std::vector<Line> lines;
  const std::wstring text = WideFromGbk(gbk);
  if (text.empty()) return lines;
  lines.emplace_back();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (unit == L'\n') {
      lines.emplace_back();
      continue;
    }
    if (unit == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    Character c;
    c.units[0] = unit;
    c.length = 1;
    c.code = char32_t(unit);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c.units[1] = text[++i];
      c.length = 2;
      c.code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(c.units[1]) - 0xDC00);
    }
    lines.back().push_back(c);
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

int CellsOfLine(const Line& line) {
  int cells = 0;
  for (const Character& c : line) cells += CellsOf(c.code);
  return cells;
}

}  // namespace

const PictureGrid& SheetGrid() {
  static const PictureGrid grid = MeasureGrid();
  return grid;
}

SheetPicture DrawSheetPicture(std::string_view gbk, double screenRatio) {
  SheetPicture picture;
  const std::vector<Line> lines = SplitLines(gbk);
  if (lines.empty()) return picture;
  picture.lines = int(lines.size());
  for (const Line& line : lines) picture.columns = std::max(picture.columns, CellsOfLine(line));

  const PictureGrid& grid = SheetGrid();
  const PicturePlan plan =
      PlanPicture(picture.lines, picture.columns, grid.cellWidth, grid.lineHeight, screenRatio);
  picture.tooTall = plan.tooTall;
  picture.tooWide = plan.tooWide;
  picture.ratio = plan.ratio;
  if (!plan.Fits()) return picture;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = LONG(plan.width);
  info.bmiHeader.biHeight = -LONG(plan.height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {  // out of memory: as good as too large
    if (bitmap) DeleteObject(bitmap);
    picture.tooTall = true;
    return picture;
  }
  picture.bitmap_.reset(bitmap);
  picture.pixels_ = static_cast<std::uint32_t*>(bits);
  picture.width_ = int(plan.width);
  picture.height_ = int(plan.height);
  const std::size_t count = std::size_t(picture.width_) * std::size_t(picture.height_);
  std::memset(bits, 0xFF, count * sizeof(std::uint32_t));

  const double ratio = plan.ratio;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = MakePictureFont(grid.face, int(std::lround(kPixelSize * ratio)));
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kInk);

  std::unordered_map<char32_t, int> advances;
  const double cell = grid.cellWidth * ratio;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const int baseline =
        int(std::lround((double(row) + 1) * grid.lineHeight * ratio)) + int(metrics.tmAscent);
    int column = 0;
    for (const Character& c : lines[row]) {
      const int cells = CellsOf(c.code);
      if (HasInk(c.code)) {
        auto [found, added] = advances.try_emplace(c.code, 0);
        if (added) found->second = Advance(dc, c.units, c.length);
        // Centred in its own cells, wherever the characters before it ended,
        // and kept inside them: a glyph wider than its cells (a character
        // the face lacks, drawn as one or two boxes) shows its start and
        // leaves the neighbours' cells alone.
        const double left = (column + 1) * cell;
        const double room = cells * cell;
        const double x = left + std::max(0.0, (room - found->second) / 2);
        const RECT cellsRect{int(std::lround(left)), 0, int(std::lround(left + room)),
                             picture.height_};
        ExtTextOutW(dc, int(std::lround(x)), baseline, ETO_CLIPPED, &cellsRect, c.units,
                    UINT(c.length), nullptr);
      }
      column += cells;
    }
  }
  GdiFlush();
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteDC(dc);
  // GDI's text leaves the unused byte 0; readers that take it as alpha would
  // see the glyphs as holes.
  for (std::size_t i = 0; i < count; ++i) picture.pixels_[i] |= 0xFF000000u;
  return picture;
}

std::string SheetPictureLimitMessage(const SheetPicture& picture) {
  return PictureLimitMessageOf(picture);
}

}  // namespace vormaline::win32
