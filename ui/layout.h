#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/controls.h"

namespace vormaline::layout {

// The window's table as plain data, for every front end to build its controls
// from. Captions are UTF-8: the one text below the front ends that is not GBK
// bytes, since every toolkit takes Unicode for what it draws.

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Left, top, width and height, as the window's table gives them.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr int bottom() const { return y + height - 1; }
  bool operator==(const Rect&) const = default;
};

// 0xAARRGGBB; a colour of the table is opaque.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
  return 0xFF000000u | (Rgb(r & 0xFF) << 16) | (Rgb(g & 0xFF) << 8) | Rgb(b & 0xFF);
}

// Client area; the outer size adds a usual frame and caption bar. The web
// panel's top edge lies on the client area's bottom edge, so it loads its page
// without being seen.
inline constexpr int kClientWidth = 568;
inline constexpr int kClientHeight = 298;
inline constexpr int kOuterWidth = 574;
inline constexpr int kOuterHeight = 327;

inline constexpr char kTitle[] = "Yarrox-ＶＯＲＭＡＬＩＮＥ V1.5 －Olvandry";
inline constexpr char kWebPanelName[] = "超文本浏览框1";
inline constexpr Rect kWebPanelPlace{4, 301, 560, 65};

enum class Kind { GroupBox, Label, LineEdit, TextEdit, Button };
enum class Pointer { Usual, Hand, Cross };
enum class Face { Default, VsBadge, SongSmall };

inline constexpr Rgb kUnset = 0;  // no alpha: the colour the control inherits

// One row of the window's table: which control, where, and how it looks.
struct Control {
  Kind kind;
  // With the kind, the control's window name (编辑框9, 按钮10, 标签8, 分组框2).
  // For an edit box it is its Box, for a push button its Button (ui/controls.h).
  int number;
  int group;            // the parent: 0 the window itself, n 分组框n
  Rect place;           // in the parent's coordinates
  const char* caption;  // UTF-8; nullptr: starts empty
  Rgb text = kUnset;    // caption colour of a group box, text colour otherwise
  Rgb background = kUnset;
  bool centred = false;  // edit box text alignment
  Pointer pointer = Pointer::Usual;
  Face face = Face::Default;
};

// Every control but the web panel, parents before children, in creation order.
std::span<const Control> Controls();

// The control's window name, UTF-8: 编辑框9, 按钮10, 标签8, 分组框2.
std::string WindowName(const Control& control);

// The window's outer top-left when centred on a screen of that geometry:
// each free margin halved, remainder dropped.
Point CentredPlace(const Rect& screen);

}  // namespace vormaline::layout
