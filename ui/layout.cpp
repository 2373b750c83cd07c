#include "ui/layout.h"

#include <array>

namespace vormaline::layout {

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGrey = qRgb(63, 61, 69);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kMaroon = qRgb(128, 0, 0);

constexpr const char16_t* kA = u"分组框1";
constexpr const char16_t* kB = u"分组框2";
constexpr const char16_t* kC = u"分组框3";

using K = Kind;
using P = Pointer;

constexpr Control Group(const char16_t* name, QRect place, const char16_t* caption, QRgb colour) {
  return {name, K::GroupBox, nullptr, place, caption, colour};
}
constexpr Control Label(const char16_t* name, const char16_t* parent, QRect place,
                        const char16_t* caption) {
  return {name, K::Label, parent, place, caption, kBlack};
}
constexpr Control Line(const char16_t* name, const char16_t* parent, QRect place, QRgb text,
                       QRgb background, bool centred) {
  return {name, K::LineEdit, parent, place, nullptr, text, background, centred};
}
constexpr Control Multi(const char16_t* name, const char16_t* parent, QRect place, QRgb text) {
  return {name, K::TextEdit, parent, place, nullptr, text, kWhite};
}
constexpr Control Button(const char16_t* name, const char16_t* parent, QRect place,
                         const char16_t* caption, Pointer pointer) {
  return {name, K::Button, parent, place, caption, kUnset, kUnset, false, pointer};
}

// Each pair of buttons at one place (按钮4/按钮1, ...) shows one member at a time.
constexpr std::array kControls = {
    Group(kA, {3, 4, 262, 130}, u"赛事说明", kBlue),
    Label(u"标签1", kA, {4, 12, 24, 24}, u"宗旨"),
    Line(u"编辑框1", kA, {29, 13, 194, 20}, kGrey, kWhite, false),
    Button(u"按钮4", kA, {225, 13, 32, 20}, u"清空", P::Cross),
    Button(u"按钮1", kA, {225, 13, 32, 20}, u"默认", P::Hand),
    Label(u"标签2", kA, {4, 35, 24, 24}, u"规则"),
    Line(u"编辑框2", kA, {29, 36, 194, 20}, kGrey, kWhite, false),
    Button(u"按钮5", kA, {225, 36, 32, 20}, u"清空", P::Cross),
    Button(u"按钮2", kA, {225, 36, 32, 20}, u"默认", P::Hand),
    Label(u"标签3", kA, {4, 57, 24, 24}, u"地点"),
    Line(u"编辑框3", kA, {29, 59, 194, 20}, kGrey, kWhite, false),
    Button(u"按钮6", kA, {225, 59, 32, 20}, u"清空", P::Cross),
    Button(u"按钮3", kA, {225, 59, 32, 20}, u"默认", P::Hand),
    Label(u"标签4", kA, {4, 81, 24, 24}, u"时间"),
    Line(u"编辑框4", kA, {29, 82, 160, 20}, qRgb(128, 128, 255), kWhite, true),
    Button(u"按钮9", kA, {191, 82, 32, 20}, u"刷新", P::Cross),
    Button(u"按钮7", kA, {225, 82, 32, 20}, u"推荐", P::Hand),
    Control{u"按钮8",
            K::Button,
            kA,
            {225, 82, 32, 20},
            u"最后",
            kUnset,
            kUnset,
            false,
            P::Usual,
            Face::SongSmall},
    Label(u"标签5", kA, {4, 103, 24, 24}, u"密码"),
    Line(u"编辑框5", kA, {29, 105, 88, 20}, kBlue, kWhite, true),
    Label(u"标签6", kA, {133, 103, 35, 24}, u"组织者"),
    Line(u"编辑框6", kA, {169, 105, 88, 20}, kBlue, kWhite, true),

    Group(kB, {3, 133, 262, 165}, u"", kBlack),
    Label(u"标签7", kB, {4, 7, 24, 24}, u"家族"),
    Line(u"编辑框7", kB, {29, 10, 88, 20}, kNavy, qRgb(230, 230, 255), true),
    Control{u"标签8",
            K::Label,
            kB,
            {121, 10, 20, 20},
            u"VS",
            qRgb(236, 236, 236),
            qRgb(255, 0, 0),
            false,
            P::Usual,
            Face::VsBadge},
    Label(u"标签9", kB, {144, 7, 24, 24}, u"家族"),
    Line(u"编辑框8", kB, {169, 10, 88, 20}, kMaroon, qRgb(255, 230, 255), true),
    Multi(u"编辑框9", kB, {4, 36, 125, 125}, kNavy),
    Multi(u"编辑框10", kB, {132, 36, 125, 125}, kMaroon),

    Group(kC, {270, 4, 295, 294}, u"对阵列表", kBlue),
    Multi(u"编辑框11", kC, {5, 11, 285, 256}, kNavy),
    Button(u"按钮10", kC, {13, 269, 70, 20}, u"开始排表", P::Hand),
    Button(u"按钮11", kC, {112, 269, 70, 20}, u"复制内容", P::Hand),
    Button(u"按钮12", kC, {208, 269, 70, 20}, u"访问官网", P::Hand),
};

}  // namespace

std::span<const Control> Controls() { return kControls; }

QPoint CentredPlace(const QRect& screen) {
  return {screen.x() + (screen.width() - kOuterWidth) / 2,
          screen.y() + (screen.height() - kOuterHeight) / 2};
}

}  // namespace vormaline::layout
