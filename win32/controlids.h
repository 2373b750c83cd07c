#pragma once

// The controls' ids in the window, from the number of their window name
// (编辑框9, 按钮10, 标签8, 分组框2): one range per kind, so that 编辑框1 and
// 按钮1 never share an id, and a WM_COMMAND's id says which button it was.

#include <optional>

#include "ui/controls.h"
#include "ui/layout.h"

namespace vormaline::win32 {

inline constexpr int kBoxIds = 1000;
inline constexpr int kButtonIds = 2000;
inline constexpr int kLabelIds = 3000;
inline constexpr int kGroupIds = 4000;

// The output box's context menu: the edit control's own entries, then the
// picture entries. A menu's WM_COMMAND has no control handle, a button's has.
inline constexpr int kMenuIds = 5000;
enum class MenuCommand : int {
  Undo = kMenuIds + 1,
  Cut,
  Copy,
  Paste,
  Delete,
  SelectAll,
  CopyPicture,
  SavePicture,
};

constexpr int ControlId(MenuCommand command) { return static_cast<int>(command); }

constexpr std::optional<MenuCommand> MenuCommandOfId(int id) {
  if (id < ControlId(MenuCommand::Undo) || id > ControlId(MenuCommand::SavePicture))
    return std::nullopt;
  return static_cast<MenuCommand>(id);
}

constexpr int ControlId(Box box) { return kBoxIds + NumberOf(box); }
constexpr int ControlId(Button button) { return kButtonIds + NumberOf(button); }

constexpr int ControlId(const layout::Control& control) {
  switch (control.kind) {
    case layout::Kind::GroupBox:
      return kGroupIds + control.number;
    case layout::Kind::Label:
      return kLabelIds + control.number;
    case layout::Kind::LineEdit:
    case layout::Kind::TextEdit:
      return kBoxIds + control.number;
    case layout::Kind::Button:
      return kButtonIds + control.number;
  }
  return 0;
}

constexpr std::optional<Button> ButtonOfId(int id) {
  const int number = id - kButtonIds;
  if (number < 1 || number > kButtonCount) return std::nullopt;
  return static_cast<Button>(number);
}

}  // namespace vormaline::win32
