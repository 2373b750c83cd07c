#pragma once

// The controls the program works with, by role. The window's layout table
// (ui/layout.cpp) gives each of them a row; the number after each name is the
// one in its window name (编辑框9, 按钮10), which the tests and the end-to-end
// test still use. Labels and group boxes carry only a number: nothing reads or
// changes them after the window is built.

namespace vormaline {

// The edit boxes, 编辑框1 to 编辑框11. The first eight hold the description
// (EventFields), the next two the rosters, the last the sheet.
enum class Box {
  Motto = 1,     // 编辑框1  宗旨
  Rules,         // 编辑框2  规则
  Venue,         // 编辑框3  地点
  Time,          // 编辑框4  时间, filled from the clock
  Password,      // 编辑框5  密码
  Organizer,     // 编辑框6  组织者
  FirstClan,     // 编辑框7  家族1
  SecondClan,    // 编辑框8  家族2
  FirstRoster,   // 编辑框9  甲方成员, multi-line
  SecondRoster,  // 编辑框10 乙方成员, multi-line
  Output,        // 编辑框11 the usage text, then the composed sheet; multi-line
};
inline constexpr int kBoxCount = 11;

// The push buttons, 按钮1 to 按钮12. Four pairs share a place and show one
// member at a time: RestoreX/ClearX for the motto, rules and venue, and
// Preset/LastState.
enum class Button {
  RestoreMotto = 1,  // 按钮1  默认
  RestoreRules,      // 按钮2  默认
  RestoreVenue,      // 按钮3  默认
  ClearMotto,        // 按钮4  清空
  ClearRules,        // 按钮5  清空
  ClearVenue,        // 按钮6  清空
  Preset,            // 按钮7  推荐
  LastState,         // 按钮8  最后
  Refresh,           // 按钮9  刷新
  Compose,           // 按钮10 开始排表
  Copy,              // 按钮11 复制内容
  Visit,             // 按钮12 访问官网
};
inline constexpr int kButtonCount = 12;

// The number in a control's window name, and its index in a table of all boxes or buttons.
constexpr int NumberOf(Box box) { return static_cast<int>(box); }
constexpr int NumberOf(Button button) { return static_cast<int>(button); }
constexpr int IndexOf(Box box) { return NumberOf(box) - 1; }
constexpr int IndexOf(Button button) { return NumberOf(button) - 1; }

}  // namespace vormaline
