#pragma once

// The sheet drawn with GDI as a picture on the grid that ui/pictureplan.h
// plans: dark on white, a margin of one cell all round, each character
// centred in its cells, so that the banner's box closes whatever the face's
// own advances are.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vormaline::win32 {

// The face and the grid it is set on, in logical pixels (scale 1).
struct PictureGrid {
  std::wstring face;
  int cellWidth = 0;   // one cell; a Chinese character takes two
  int lineHeight = 0;  // one line, and the top and bottom margin
};

// Noto Sans Mono CJK SC when installed, else a fixed-pitch Chinese face, else
// the window's own Chinese face (faces.h); measured once.
const PictureGrid& SheetGrid();

class SheetPicture {
 public:
  int lines = 0;    // lines of the text
  int columns = 0;  // cells of its longest line
  bool tooTall = false;
  bool tooWide = false;
  double ratio = 1;  // device pixels per logical pixel

  SheetPicture() = default;
  // A picture moved from is empty.
  SheetPicture(SheetPicture&& other) noexcept { *this = std::move(other); }
  SheetPicture& operator=(SheetPicture&& other) noexcept {
    lines = other.lines;
    columns = other.columns;
    tooTall = other.tooTall;
    tooWide = other.tooWide;
    ratio = other.ratio;
    bitmap_ = std::move(other.bitmap_);
    pixels_ = std::exchange(other.pixels_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    return *this;
  }

  bool Empty() const { return !pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Top-down rows of Width() pixels, 0xFFRRGGBB (blue in the lowest byte).
  const std::uint32_t* Pixels() const { return pixels_; }
  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

 private:
  friend SheetPicture DrawSheetPicture(std::string_view gbk, double screenRatio);
  struct DeleteBitmap {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
  };
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap> bitmap_;
  std::uint32_t* pixels_ = nullptr;  // the bitmap's own memory
  int width_ = 0;
  int height_ = 0;
};

// Draws the program's GBK text (CR LF or LF line ends; a final one adds no
// line) at `screenRatio` but at least 2 device pixels per logical pixel,
// stepping down to 1 when the picture would exceed kSheetPictureMaxPixels.
// Empty for an empty text and for a picture too large (tooTall / tooWide; a
// bitmap the system cannot make counts as too tall).
SheetPicture DrawSheetPicture(std::string_view gbk, double screenRatio);

// What to tell the user when a picture failed for its size, GBK; empty otherwise.
std::string SheetPictureLimitMessage(const SheetPicture& picture);

}  // namespace vormaline::win32
