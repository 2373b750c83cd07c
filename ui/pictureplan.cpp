#include "ui/pictureplan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/gb18030.h"

namespace vormaline {

namespace {

// Device pixels for `logical` at `ratio`, rounded up as image libraries do.
std::int64_t DevicePixels(std::int64_t logical, double ratio) {
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(logical) * ratio - 1e-9));
}

}  // namespace

PicturePlan PlanPicture(int lines, int columns, int cellWidth, int lineHeight, double screenRatio) {
  PicturePlan plan;
  plan.lines = lines;
  plan.columns = columns;
  const std::int64_t width = static_cast<std::int64_t>(columns + 2) * cellWidth;
  const std::int64_t height = static_cast<std::int64_t>(lines + 2) * lineHeight;
  double ratio = std::max(2.0, screenRatio);
  for (double next : {2.0, 1.0}) {
    if (DevicePixels(height, ratio) <= kSheetPictureMaxPixels &&
        DevicePixels(width, ratio) <= kSheetPictureMaxPixels)
      break;
    ratio = std::min(ratio, next);
  }
  plan.ratio = ratio;
  plan.width = DevicePixels(width, ratio);
  plan.height = DevicePixels(height, ratio);
  plan.tooTall = plan.height > kSheetPictureMaxPixels;
  plan.tooWide = plan.width > kSheetPictureMaxPixels;
  return plan;
}

std::string PictureLimitMessage(const PicturePlan& plan) {
  if (plan.tooTall) {
    return gb18030::FromUtf8("对阵表太长（" + std::to_string(plan.lines) +
                             " 行），无法生成图片，请复制文字。");
  }
  if (plan.tooWide) {
    return gb18030::FromUtf8("对阵表太宽（最长的一行占 " + std::to_string(plan.columns) +
                             " 格），无法生成图片，请复制文字。");
  }
  return {};
}

std::string DefaultPictureName(const LocalTime& t) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "-%04d%02d%02d-%02d%02d.png", t.year, t.month, t.day, t.hour,
                t.minute);
  return gb18030::FromUtf8("对阵表") + digits;
}

std::string CopyPictureTitle() { return gb18030::FromUtf8("复制为图片"); }
std::string SavePictureTitle() { return gb18030::FromUtf8("保存为图片"); }

}  // namespace vormaline
