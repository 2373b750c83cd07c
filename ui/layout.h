#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <span>

#include "ui/controls.h"

namespace vormaline::layout {

// Client area; the outer size adds a usual frame and caption bar. The web
// panel's top edge lies on the client area's bottom edge, so it loads its page
// without being seen.
inline constexpr int kClientWidth = 568;
inline constexpr int kClientHeight = 298;
inline constexpr int kOuterWidth = 574;
inline constexpr int kOuterHeight = 327;

inline constexpr char16_t kTitle[] = u"Yarrox-ＶＯＲＭＡＬＩＮＥ V1.5 －Olvandry";
inline constexpr char16_t kWebPanelName[] = u"超文本浏览框1";
inline constexpr QRect kWebPanelPlace{4, 301, 560, 65};

enum class Kind { GroupBox, Label, LineEdit, TextEdit, Button };
enum class Pointer { Usual, Hand, Cross };
enum class Face { Default, VsBadge, SongSmall };

inline constexpr QRgb kUnset = 0;  // no alpha: the colour the control inherits

// One row of the window's table: which control, where, and how it looks.
struct Control {
  Kind kind;
  // With the kind, the control's window name (编辑框9, 按钮10, 标签8, 分组框2).
  // For an edit box it is its Box, for a push button its Button (ui/controls.h).
  int number;
  int group;                // the parent: 0 the window itself, n 分组框n
  QRect place;              // in the parent's coordinates
  const char16_t* caption;  // nullptr: starts empty
  QRgb text = kUnset;       // caption colour of a group box, text colour otherwise
  QRgb background = kUnset;
  bool centred = false;  // edit box text alignment
  Pointer pointer = Pointer::Usual;
  Face face = Face::Default;
};

// Every control but the web panel, parents before children, in creation order.
std::span<const Control> Controls();

// The control's window name, its objectName: 编辑框9, 按钮10, 标签8, 分组框2.
QString ObjectName(const Control& control);

// The window's outer top-left when centred on a screen of that geometry:
// each free margin halved, remainder dropped.
QPoint CentredPlace(const QRect& screen);

}  // namespace vormaline::layout
