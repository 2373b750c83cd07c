// The sheet's picture drawn with GDI on the shared grid: its size at each
// scale step, the banner's box closing, each character in its cells, the size
// limits; its PNG read back through the Windows Imaging Component, and the
// save through a file beside the target, whole or not at all.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pngreader.h"
#include "support/files.h"
#include "support/picturecases.h"
#include "ui/pictureplan.h"
#include "win32/pngfile.h"
#include "win32/sheetpicture.h"

namespace vormaline::win32 {
namespace {

using test::Fixture;

bool IsInk(std::uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return (r * 11 + g * 16 + b * 5) / 32 < 160;
}

// Device pixels of the left edge of grid cell `cell` (0-based), and of the
// top of text line `line`: both behind a margin of one cell (line).
int CellX(const SheetPicture& picture, int cell) {
  return int(std::lround((cell + 1) * SheetGrid().cellWidth * picture.ratio));
}
int LineY(const SheetPicture& picture, int line) {
  return int(std::lround((line + 1) * SheetGrid().lineHeight * picture.ratio));
}

struct Ink {
  int left = 0;  // first and last device pixel column with ink
  int right = 0;
};

// Where the ink of text line `line` lies between the cells [fromCell,
// toCell); nothing when that part is blank.
std::optional<Ink> InkOf(const SheetPicture& picture, int line, int fromCell = 0,
                         int toCell = 1 << 20) {
  std::optional<Ink> ink;
  const int to = std::min(picture.Width(), CellX(picture, std::min(toCell, 1 << 16)));
  for (int y = LineY(picture, line); y < LineY(picture, line + 1); ++y) {
    for (int x = CellX(picture, fromCell); x < to; ++x) {
      if (!IsInk(picture.Pixel(x, y))) continue;
      if (!ink) ink = Ink{x, x};
      ink->left = std::min(ink->left, x);
      ink->right = std::max(ink->right, x);
    }
  }
  return ink;
}

// ---- drawing ----------------------------------------------------------------

class BannerCloses : public ::testing::TestWithParam<test::BannerCase> {};

TEST_P(BannerCloses, ItsThreeLinesEndInTheSameColumn) {
  const test::BannerCase& sheet = GetParam();
  const SheetPicture picture = DrawSheetPicture(Fixture(sheet.fixture), 1);
  ASSERT_FALSE(picture.Empty());
  EXPECT_EQ(picture.lines, sheet.lines);
  EXPECT_EQ(picture.columns, sheet.columns);

  // A closed box has its sides in the same columns on all three lines, its
  // right side in the last two of its 44 cells, symmetric within them.
  const double halfCell = SheetGrid().cellWidth * picture.ratio / 2;
  const int boxLeft = CellX(picture, 0);
  const int boxRight = CellX(picture, test::kBannerCells);
  std::vector<Ink> box;
  for (int line = 0; line < test::kBannerLines; ++line) {
    const std::optional<Ink> ink = InkOf(picture, line);
    ASSERT_TRUE(ink) << "line " << line + 1;
    EXPECT_GE(ink->left, boxLeft) << "line " << line + 1;
    EXPECT_LT(ink->right, boxRight) << "line " << line + 1;
    EXPECT_GE(ink->right, CellX(picture, test::kBannerCells - 2)) << "line " << line + 1;
    box.push_back(*ink);
  }
  for (const Ink& ink : box) {
    EXPECT_LE(std::abs(ink.left - box[0].left), halfCell);
    EXPECT_LE(std::abs(ink.right - box[0].right), halfCell);
  }
  EXPECT_LE(std::abs((box[0].left - boxLeft) - (boxRight - 1 - box[0].right)), halfCell);
}

INSTANTIATE_TEST_SUITE_P(Win32, BannerCloses, ::testing::ValuesIn(test::kBannerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SheetPicture, CharactersTakeTheirGbkWidth) {
  // The clan line of the mixed names, "  〖亅|〗家族● VS ●家族〖Kim😀〗 ": its
  // closing 〗 takes cells 32 and 33, the emoji two cells before it.
  const SheetPicture names = DrawSheetPicture(Fixture("tricky_names_sheet.txt"), 1);
  const std::optional<Ink> clans = InkOf(names, 3);
  ASSERT_TRUE(clans);
  EXPECT_GE(clans->right, CellX(names, 32));
  EXPECT_LT(clans->right, CellX(names, 34));

  // "a😀b" over "a  b": the emoji (four GB18030 bytes) takes two cells, so
  // both b's are in the same cell.
  const SheetPicture emoji = DrawSheetPicture(
      "a\x94\x39\xFC\x36"
      "b\r\na  b\r\nc\r\n",
      1);
  EXPECT_EQ(emoji.columns, 4);
  EXPECT_EQ(emoji.lines, 3);
  const std::optional<Ink> b1 = InkOf(emoji, 0, 3, 4);
  const std::optional<Ink> b2 = InkOf(emoji, 1, 3, 4);
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(b1->left, b2->left);
  EXPECT_EQ(b1->right, b2->right);
  EXPECT_TRUE(InkOf(emoji, 2, 0, 1));
  EXPECT_FALSE(InkOf(emoji, 2, 1));
}

class PictureScale : public ::testing::TestWithParam<test::ScaleCase> {};

TEST_P(PictureScale, SizeFollowsTheCells) {
  const int cell = SheetGrid().cellWidth;
  const int row = SheetGrid().lineHeight;
  EXPECT_GE(cell, 8);
  const SheetPicture picture =
      DrawSheetPicture(Fixture("seeded_sheet.txt"), GetParam().screenRatio);
  ASSERT_FALSE(picture.Empty());
  EXPECT_EQ(picture.ratio, GetParam().ratio);
  // The longest line and the lines, with a margin of one cell around them.
  EXPECT_EQ(picture.Width(), int(std::ceil((44 + 2) * cell * GetParam().ratio - 1e-9)));
  EXPECT_EQ(picture.Height(), int(std::ceil((17 + 2) * row * GetParam().ratio - 1e-9)));
  // White, opaque; the ink dark and opaque too, for readers that take the
  // fourth byte as alpha.
  EXPECT_EQ(picture.Pixel(0, 0), 0xFFFFFFFFu);
  const std::uint32_t* end = picture.Pixels() + std::size_t(picture.Width()) * picture.Height();
  const std::uint32_t* ink = std::find_if(picture.Pixels(), end, IsInk);
  ASSERT_NE(ink, end);
  EXPECT_EQ(*ink >> 24, 0xFFu);
}

INSTANTIATE_TEST_SUITE_P(Win32, PictureScale, ::testing::ValuesIn(test::kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SheetPicture, EmptyTextGivesNoPicture) {
  const SheetPicture picture = DrawSheetPicture("", 2);
  EXPECT_TRUE(picture.Empty());
  EXPECT_FALSE(picture.tooTall || picture.tooWide);
}

TEST(SheetPicture, Limits) {
  const int row = SheetGrid().lineHeight;
  const int cell = SheetGrid().cellWidth;
  // The most lines that fit at scale 1; twice their height would not fit.
  const int most = kSheetPictureMaxPixels / row - 2;
  std::string lines;
  for (int i = 0; i < most; ++i) lines += "x\r\n";
  const SheetPicture tall = DrawSheetPicture(lines, 2);
  ASSERT_FALSE(tall.Empty());
  EXPECT_EQ(tall.ratio, 1);
  EXPECT_EQ(tall.Height(), (most + 2) * row);
  EXPECT_TRUE(SheetPictureLimitMessage(tall).empty());

  const SheetPicture tooTall = DrawSheetPicture(lines + "x\r\n", 2);
  EXPECT_TRUE(tooTall.Empty());
  EXPECT_TRUE(tooTall.tooTall);
  EXPECT_NE(SheetPictureLimitMessage(tooTall).find(test::TooLongWords(most + 1)), std::string::npos)
      << SheetPictureLimitMessage(tooTall);

  const int widest = kSheetPictureMaxPixels / cell - 2;
  const SheetPicture tooWide = DrawSheetPicture(std::string(std::size_t(widest + 1), 'x'), 2);
  EXPECT_TRUE(tooWide.Empty());
  EXPECT_TRUE(tooWide.tooWide);
  EXPECT_NE(SheetPictureLimitMessage(tooWide).find(test::TooWideWords(widest + 1)),
            std::string::npos);
}

// ---- PNG and the save ---------------------------------------------------------

void ExpectSamePicture(const test::DecodedPicture& read, const SheetPicture& drawn) {
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.width, drawn.Width());
  ASSERT_EQ(read.height, drawn.Height());
  EXPECT_TRUE(std::equal(read.pixels.begin(), read.pixels.end(), drawn.Pixels()))
      << "the PNG's pixels differ from the drawing";
}

TEST(PicturePng, ReadsBackPixelForPixel) {
  const SheetPicture picture = DrawSheetPicture(Fixture("seeded_sheet.txt"), 1);
  std::string png;
  ASSERT_EQ(EncodePng(picture, png), S_OK);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  ExpectSamePicture(test::DecodePng(png), picture);
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files.push_back(entry.path().lexically_relative(folder));
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PicturePng, SaveWritesOrReplacesTheTargetAndLeavesNothingElse) {
  test::TempFolder folder;
  const std::filesystem::path target = folder.path() / L"对阵表-20240305-0807.png";
  const SheetPicture small = DrawSheetPicture("a\r\n", 1);
  ASSERT_EQ(SavePng(small, target), L"");
  const SheetPicture picture = DrawSheetPicture(Fixture("seeded_sheet.txt"), 1);
  ASSERT_EQ(SavePng(picture, target), L"");  // over the first
  ExpectSamePicture(test::DecodePng(test::ReadBytes(target)), picture);
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::filesystem::path>{target.filename()});
}

enum class Failure { kMissingFolder, kTargetInUse };

class FailedSave : public ::testing::TestWithParam<Failure> {};

// The reason is told, an existing target keeps its bytes, and no file of the
// save is left behind.
TEST_P(FailedSave, SaysWhyAndLeavesEverythingAsItWas) {
  test::TempFolder folder;
  const std::filesystem::path existing = folder.path() / L"a.png";
  test::WriteBytes(existing, "kept");
  std::filesystem::path target = existing;
  HANDLE held = INVALID_HANDLE_VALUE;
  if (GetParam() == Failure::kMissingFolder) target = folder.path() / L"gone" / L"a.png";
  // An image viewer may hold the target open without sharing it.
  if (GetParam() == Failure::kTargetInUse)
    held = CreateFileW(existing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const std::wstring reason = SavePng(DrawSheetPicture(Fixture("seeded_sheet.txt"), 1), target);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  EXPECT_NE(reason, L"");
  EXPECT_EQ(test::ReadBytes(existing), "kept");
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::filesystem::path>{L"a.png"});
}

INSTANTIATE_TEST_SUITE_P(Win32, FailedSave,
                         ::testing::Values(Failure::kMissingFolder, Failure::kTargetInUse));

}  // namespace
}  // namespace vormaline::win32
