#include "ui/layout.h"

#include <array>

namespace vormaline::layout {

namespace {

constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr Rgb kGrey = MakeRgb(63, 61, 69);
constexpr Rgb kNavy = MakeRgb(0, 0, 128);
constexpr Rgb kMaroon = MakeRgb(128, 0, 0);

// The three group boxes, by number.
constexpr int kWindow = 0;
constexpr int kA = 1;  // 分组框1 赛事说明: the description
constexpr int kB = 2;  // 分组框2: the clans and rosters
constexpr int kC = 3;  // 分组框3 对阵列表: the sheet

using K = Kind;
using P = Pointer;

constexpr Control GroupRow(int number, Rect place, const char* caption, Rgb colour) {
  return {K::GroupBox, number, kWindow, place, caption, colour};
}
constexpr Control LabelRow(int number, int group, Rect place, const char* caption) {
  return {K::Label, number, group, place, caption, kBlack};
}
constexpr Control LineRow(Box box, int group, Rect place, Rgb text, Rgb background, bool centred) {
  return {K::LineEdit, NumberOf(box), group, place, nullptr, text, background, centred};
}
constexpr Control MultiRow(Box box, int group, Rect place, Rgb text) {
  return {K::TextEdit, NumberOf(box), group, place, nullptr, text, kWhite};
}
constexpr Control ButtonRow(Button button, int group, Rect place, const char* caption,
                            Pointer pointer, Face face = Face::Default) {
  return {K::Button, NumberOf(button), group, place, caption, kUnset, kUnset, false, pointer, face};
}

// Each pair of buttons at one place (ClearMotto/RestoreMotto, ...) shows one
// member at a time; the commands switch them.
constexpr std::array kControls = {
    GroupRow(kA, {3, 4, 262, 130}, "赛事说明", kBlue),
    LabelRow(1, kA, {4, 12, 24, 24}, "宗旨"),
    LineRow(Box::Motto, kA, {29, 13, 194, 20}, kGrey, kWhite, false),
    ButtonRow(Button::ClearMotto, kA, {225, 13, 32, 20}, "清空", P::Cross),
    ButtonRow(Button::RestoreMotto, kA, {225, 13, 32, 20}, "默认", P::Hand),
    LabelRow(2, kA, {4, 35, 24, 24}, "规则"),
    LineRow(Box::Rules, kA, {29, 36, 194, 20}, kGrey, kWhite, false),
    ButtonRow(Button::ClearRules, kA, {225, 36, 32, 20}, "清空", P::Cross),
    ButtonRow(Button::RestoreRules, kA, {225, 36, 32, 20}, "默认", P::Hand),
    LabelRow(3, kA, {4, 57, 24, 24}, "地点"),
    LineRow(Box::Venue, kA, {29, 59, 194, 20}, kGrey, kWhite, false),
    ButtonRow(Button::ClearVenue, kA, {225, 59, 32, 20}, "清空", P::Cross),
    ButtonRow(Button::RestoreVenue, kA, {225, 59, 32, 20}, "默认", P::Hand),
    LabelRow(4, kA, {4, 81, 24, 24}, "时间"),
    LineRow(Box::Time, kA, {29, 82, 160, 20}, MakeRgb(128, 128, 255), kWhite, true),
    ButtonRow(Button::Refresh, kA, {191, 82, 32, 20}, "刷新", P::Cross),
    ButtonRow(Button::Preset, kA, {225, 82, 32, 20}, "推荐", P::Hand),
    ButtonRow(Button::LastState, kA, {225, 82, 32, 20}, "最后", P::Usual, Face::SongSmall),
    LabelRow(5, kA, {4, 103, 24, 24}, "密码"),
    LineRow(Box::Password, kA, {29, 105, 88, 20}, kBlue, kWhite, true),
    LabelRow(6, kA, {133, 103, 35, 24}, "组织者"),
    LineRow(Box::Organizer, kA, {169, 105, 88, 20}, kBlue, kWhite, true),

    GroupRow(kB, {3, 133, 262, 165}, "", kBlack),
    LabelRow(7, kB, {4, 7, 24, 24}, "家族"),
    LineRow(Box::FirstClan, kB, {29, 10, 88, 20}, kNavy, MakeRgb(230, 230, 255), true),
    Control{K::Label,
            8,
            kB,
            {121, 10, 20, 20},
            "VS",
            MakeRgb(236, 236, 236),
            MakeRgb(255, 0, 0),
            false,
            P::Usual,
            Face::VsBadge},
    LabelRow(9, kB, {144, 7, 24, 24}, "家族"),
    LineRow(Box::SecondClan, kB, {169, 10, 88, 20}, kMaroon, MakeRgb(255, 230, 255), true),
    MultiRow(Box::FirstRoster, kB, {4, 36, 125, 125}, kNavy),
    MultiRow(Box::SecondRoster, kB, {132, 36, 125, 125}, kMaroon),

    GroupRow(kC, {270, 4, 295, 294}, "对阵列表", kBlue),
    MultiRow(Box::Output, kC, {5, 11, 285, 256}, kNavy),
    ButtonRow(Button::Compose, kC, {13, 269, 70, 20}, "开始排表", P::Hand),
    ButtonRow(Button::Copy, kC, {112, 269, 70, 20}, "复制内容", P::Hand),
    ButtonRow(Button::Visit, kC, {208, 269, 70, 20}, "访问官网", P::Hand),
};

}  // namespace

std::span<const Control> Controls() { return kControls; }

std::string WindowName(const Control& control) {
  const char* kind = "";
  switch (control.kind) {
    case Kind::GroupBox:
      kind = "分组框";
      break;
    case Kind::Label:
      kind = "标签";
      break;
    case Kind::LineEdit:
    case Kind::TextEdit:
      kind = "编辑框";
      break;
    case Kind::Button:
      kind = "按钮";
      break;
  }
  return kind + std::to_string(control.number);
}

Point CentredPlace(const Rect& screen) {
  return {screen.x + (screen.width - kOuterWidth) / 2,
          screen.y + (screen.height - kOuterHeight) / 2};
}

}  // namespace vormaline::layout
