#include <gtest/gtest.h>

#include <string>

#include "ui/pictureplan.h"

namespace vormaline {
namespace {

TEST(PicturePlan, CellsFollowTheGbkLength) {
  EXPECT_EQ(CellsOf(U'a'), 1);
  EXPECT_EQ(CellsOf(U'|'), 1);
  EXPECT_EQ(CellsOf(U'\x7F'), 1);
  EXPECT_EQ(CellsOf(U'\x80'), 2);  // no one-byte GBK form
  EXPECT_EQ(CellsOf(U'中'), 2);
  EXPECT_EQ(CellsOf(U'═'), 2);
  EXPECT_EQ(CellsOf(U'\U0001F600'), 2);  // four bytes in GB18030, two cells
}

// A margin of one cell and one line all round; at least 2 device pixels a
// logical one, the screen's ratio when higher, stepping down to fit.
TEST(PicturePlan, ScaleStepsAndLimits) {
  const struct {
    const char* name;
    int lines, columns;
    double screen;
    double ratio;
    std::int64_t width, height;
    bool tooTall, tooWide;
  } cases[] = {
      {"small at scale 1", 3, 44, 1.0, 2.0, 46 * 8 * 2, 5 * 20 * 2, false, false},
      {"small on a 3x screen", 3, 44, 3.0, 3.0, 46 * 8 * 3, 5 * 20 * 3, false, false},
      {"fractional screen rounds up", 1, 1, 2.5, 2.5, 60, 150, false, false},
      {"too tall at 3, fits at 2", 598, 44, 3.0, 2.0, 46 * 8 * 2, 600 * 20 * 2, false, false},
      {"too tall at 2, fits at 1", 1000, 44, 1.0, 1.0, 46 * 8, 1002 * 20, false, false},
      {"the last line that fits", 1598, 44, 1.0, 1.0, 46 * 8, 32000, false, false},
      {"one line more", 1599, 44, 1.0, 1.0, 46 * 8, 32020, true, false},
      {"too wide", 3, 3999, 1.0, 1.0, 4001 * 8, 100, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PicturePlan plan = PlanPicture(c.lines, c.columns, 8, 20, c.screen);
    EXPECT_EQ(plan.lines, c.lines);
    EXPECT_EQ(plan.columns, c.columns);
    EXPECT_DOUBLE_EQ(plan.ratio, c.ratio);
    EXPECT_EQ(plan.width, c.width);
    EXPECT_EQ(plan.height, c.height);
    EXPECT_EQ(plan.tooTall, c.tooTall);
    EXPECT_EQ(plan.tooWide, c.tooWide);
    EXPECT_EQ(plan.Fits(), !c.tooTall && !c.tooWide);
    EXPECT_EQ(PictureLimitMessage(plan).empty(), plan.Fits());
  }
}

TEST(PicturePlan, Messages) {
  PicturePlan tall;
  tall.lines = 40000;
  tall.tooTall = tall.tooWide = true;  // the length is told first
  // 对阵表太长（40000 行），无法生成图片，请复制文字。
  EXPECT_EQ(PictureLimitMessage(tall),
            "\xB6\xD4\xD5\xF3\xB1\xED\xCC\xAB\xB3\xA4\xA3\xA8"
            "40000 \xD0\xD0\xA3\xA9\xA3\xAC\xCE\xDE\xB7\xA8\xC9\xFA\xB3\xC9\xCD\xBC\xC6\xAC\xA3\xAC"
            "\xC7\xEB\xB8\xB4\xD6\xC6\xCE\xC4\xD7\xD6\xA1\xA3");
  PicturePlan wide;
  wide.columns = 5000;
  wide.tooWide = true;
  // 对阵表太宽（最长的一行占 5000 格），无法生成图片，请复制文字。
  EXPECT_EQ(
      PictureLimitMessage(wide),
      "\xB6\xD4\xD5\xF3\xB1\xED\xCC\xAB\xBF\xED\xA3\xA8\xD7\xEE\xB3\xA4\xB5\xC4\xD2\xBB\xD0\xD0"
      "\xD5\xBC 5000 \xB8\xF1\xA3\xA9\xA3\xAC\xCE\xDE\xB7\xA8\xC9\xFA\xB3\xC9\xCD\xBC\xC6\xAC"
      "\xA3\xAC\xC7\xEB\xB8\xB4\xD6\xC6\xCE\xC4\xD7\xD6\xA1\xA3");
  EXPECT_EQ(CopyPictureTitle(), "\xB8\xB4\xD6\xC6\xCE\xAA\xCD\xBC\xC6\xAC");  // 复制为图片
  EXPECT_EQ(SavePictureTitle(), "\xB1\xA3\xB4\xE6\xCE\xAA\xCD\xBC\xC6\xAC");  // 保存为图片
}

TEST(PicturePlan, DefaultNameFromTheClock) {
  // 对阵表-20240305-0807.png
  EXPECT_EQ(DefaultPictureName({2024, 3, 5, 8, 7}), "\xB6\xD4\xD5\xF3\xB1\xED-20240305-0807.png");
  EXPECT_EQ(DefaultPictureName({2025, 12, 31, 23, 59}),
            "\xB6\xD4\xD5\xF3\xB1\xED-20251231-2359.png");
}

}  // namespace
}  // namespace vormaline
