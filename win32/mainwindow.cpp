#include "win32/mainwindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "text/kepttext.h"
#include "ui/usagetext.h"
#include "win32/controlids.h"
#include "win32/dpi.h"
#include "win32/faces.h"
#include "win32/widetext.h"

namespace vormaline::win32 {
namespace {

constexpr wchar_t kClassName[] = L"VormalineMainWindow";
// Runs the tasks given to MainWindow::Later.
constexpr UINT kRunLater = WM_APP + 1;
constexpr int kIconResource = 1;

// The interface face's size and the Song faces', in pixels at 96 DPI.
constexpr int kInterfacePixels = 12;
constexpr int kBadgePixels = 16;
constexpr int kSongButtonPixels = 12;

COLORREF ColourRef(layout::Rgb rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

struct ControlStyle {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

ControlStyle StyleOf(const layout::Control& control) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  switch (control.kind) {
    case layout::Kind::GroupBox:
      break;  // drawn by the window (MainWindow::Paint)
    case layout::Kind::Label: {
      const DWORD border = control.face == layout::Face::VsBadge ? WS_BORDER : 0;
      return {L"STATIC", child | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX | border, 0};
    }
    case layout::Kind::LineEdit:
      return {L"EDIT",
              child | WS_BORDER | ES_AUTOHSCROLL | DWORD(control.centred ? ES_CENTER : ES_LEFT), 0};
    case layout::Kind::TextEdit:
      return {L"EDIT", child | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_LEFT,
              WS_EX_CLIENTEDGE};
    case layout::Kind::Button:
      return {L"BUTTON", child | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0};
  }
  return {L"STATIC", child, 0};
}

// The control's place in the window: its group box's place plus its own.
layout::Rect WindowPlace(const layout::Control& control) {
  layout::Rect place = control.place;
  if (control.group == 0) return place;
  for (const layout::Control& group : layout::Controls()) {
    if (group.kind == layout::Kind::GroupBox && group.number == control.group) {
      place.x += group.place.x;
      place.y += group.place.y;
      break;
    }
  }
  return place;
}

RECT ScaledPlace(const layout::Rect& place, UINT dpi) {
  return {Scale(place.x, dpi), Scale(place.y, dpi), Scale(place.x + place.width, dpi),
          Scale(place.y + place.height, dpi)};
}

HFONT MakeFont(const std::wstring& face, int pixels, bool bold, UINT dpi) {
  LOGFONTW font{};
  font.lfHeight = -Scale(pixels, dpi);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// The badge's caption and the room inside its line, at 96 DPI.
constexpr wchar_t kBadgeCaption[] = L"VS";
constexpr int kBadgeRoom = 18;

// The width of `text` in `font`, and the font's average character width.
SIZE TextSize(HFONT font, const wchar_t* text, LONG* averageWidth) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  *averageWidth = metrics.tmAveCharWidth;
  return size;
}

// `font`, or the same condensed until `text` fits `room` pixels: the Song
// face's stand-ins set Latin wider than the Song face itself. The face's own
// rounding decides the final width, so the width is narrowed step by step.
HFONT CondensedToFit(HFONT font, const wchar_t* text, int room) {
  LONG average = 0;
  SIZE size = TextSize(font, text, &average);
  if (size.cx <= room || size.cx == 0) return font;
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  logical.lfWidth = std::max(1L, average * room / size.cx);
  for (int step = 0; step < 8 && logical.lfWidth >= 1; ++step, --logical.lfWidth) {
    HFONT condensed = CreateFontIndirectW(&logical);
    if (!condensed) break;
    size = TextSize(condensed, text, &average);
    if (size.cx <= room || logical.lfWidth == 1) {
      DeleteObject(font);
      return condensed;
    }
    DeleteObject(condensed);
  }
  return font;
}

// One image of the icon resource, by its size and colour count (16 colours:
// 4 bits per pixel); null when the file has no such image.
HICON IconImage(HINSTANCE instance, int size, int bitsPerPixel) {
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  HRSRC group = FindResourceW(instance, MAKEINTRESOURCEW(kIconResource), RT_GROUP_ICON);
  HGLOBAL loaded = group ? LoadResource(instance, group) : nullptr;
  const auto* header = loaded ? static_cast<const GroupHeader*>(LockResource(loaded)) : nullptr;
  if (!header) return nullptr;
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
  for (WORD i = 0; i < header->count; ++i) {
    const GroupEntry& entry = entries[i];
    if (entry.width != size || entry.height != size) continue;
    if (entry.bitCount != bitsPerPixel && !(entry.bitCount == 0 && entry.colours == 16)) continue;
    HRSRC image = FindResourceW(instance, MAKEINTRESOURCEW(entry.id), RT_ICON);
    HGLOBAL bits = image ? LoadResource(instance, image) : nullptr;
    auto* data = bits ? static_cast<BYTE*>(LockResource(bits)) : nullptr;
    if (!data) return nullptr;
    return CreateIconFromResourceEx(data, SizeofResource(instance, image), TRUE, 0x00030000, size,
                                    size, LR_DEFAULTCOLOR);
  }
  return nullptr;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance) : instance_(instance) {}

namespace {

SIZE ClientSize(UINT dpi) {
  return {Scale(layout::kClientWidth, dpi), Scale(layout::kClientHeight, dpi)};
}

// Where a window of `outer` size is centred on the primary screen, each free
// margin halved.
POINT CentredOrigin(SIZE outer) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  return {screen.left + (screen.right - screen.left - outer.cx) / 2,
          screen.top + (screen.bottom - screen.top - outer.cy) / 2};
}

}  // namespace

std::unique_ptr<MainWindow> MainWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) return nullptr;
  }
  std::unique_ptr<MainWindow> window(new MainWindow(instance));
  const std::wstring title = WideFromUtf8(layout::kTitle);
  // Made where and as large as it shows, for the system's scale: every later
  // change of a window's place is a trip to the window system.
  const UINT systemDpi = WindowDpi(nullptr);
  const SIZE outer = OuterSize(ClientSize(systemDpi), kStyle, kExStyle, systemDpi);
  const POINT origin = CentredOrigin(outer);
  if (!CreateWindowExW(kExStyle, kClassName, title.c_str(), kStyle, origin.x, origin.y, outer.cx,
                       outer.cy, nullptr, nullptr, instance, window.get())) {
    return nullptr;
  }
  window->dpi_ = WindowDpi(window->window_);
  window->LoadIcons();
  // A primary screen at another scale than the system's, or a frame drawn at
  // another scale than asked for.
  RECT client{};
  GetClientRect(window->window_, &client);
  const SIZE wanted = ClientSize(window->dpi_);
  if (client.right != wanted.cx || client.bottom != wanted.cy) {
    window->SizeWindow();
    RECT made{};
    GetWindowRect(window->window_, &made);
    const POINT centred = CentredOrigin({made.right - made.left, made.bottom - made.top});
    SetWindowPos(window->window_, nullptr, centred.x, centred.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  window->MakeFonts();
  window->CreateControls();
  return window;
}

MainWindow::~MainWindow() {
  if (window_) DestroyWindow(window_);
  for (HFONT font : {interfaceFont_, badgeFont_, songFont_}) {
    if (font) DeleteObject(font);
  }
  for (const auto& [colour, brush] : brushes_) DeleteObject(brush);
  for (HICON icon : {bigIcon_, smallIcon_}) {
    if (icon) DestroyIcon(icon);
  }
}

// The large icon is the 32 × 32 image at 16 colours, the small one the 16 × 16
// image at 16 colours; the system picks from the file where they are missing.
void MainWindow::LoadIcons() {
  bigIcon_ = IconImage(instance_, 32, 4);
  smallIcon_ = IconImage(instance_, 16, 4);
  HICON big = bigIcon_ ? bigIcon_ : LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  HICON small = smallIcon_ ? smallIcon_ : big;
  if (big) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void MainWindow::CreateControls() {
  for (const layout::Control& control : layout::Controls()) {
    if (control.kind == layout::Kind::GroupBox) {
      groups_.push_back(&control);
      continue;
    }
    const ControlStyle style = StyleOf(control);
    const std::wstring caption = control.caption ? WideFromUtf8(control.caption) : std::wstring();
    // Made where and as they stay: placing and dressing them afterwards would
    // cost the start as much again.
    const RECT place = ScaledPlace(WindowPlace(control), dpi_);
    HWND handle =
        CreateWindowExW(style.exStyle, style.className, caption.c_str(), style.style, place.left,
                        place.top, place.right - place.left, place.bottom - place.top, window_,
                        reinterpret_cast<HMENU>(INT_PTR(ControlId(control))), instance_, nullptr);
    if (!handle) continue;
    rows_.emplace_back(handle, &control);
    SetControlFont(handle, control, false);
    const auto index = std::size_t(control.number - 1);
    switch (control.kind) {
      case layout::Kind::GroupBox:
        break;
      case layout::Kind::LineEdit:
      case layout::Kind::TextEdit:
        boxes_.at(index) = handle;
        // No limit: a long roster or sheet must not be cut at 32,767 characters.
        SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
        // An edit control's own context menu takes no entries of ours.
        if (control.number == NumberOf(Box::Output))
          SetWindowSubclass(handle, OutputBoxProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
        break;
      case layout::Kind::Button:
        buttons_.at(index) = handle;
        break;
      case layout::Kind::Label:
        break;
    }
  }
  ShowEditText(Box::Output, EditText(ShownText(UsageText())));
  lastFocus_ = Control(Box::FirstRoster);
}

void MainWindow::MakeFonts() {
  const Faces& faces = SystemFaces();
  HFONT old[] = {interfaceFont_, badgeFont_, songFont_};
  interfaceFont_ = MakeFont(faces.interface, kInterfacePixels, false, dpi_);
  badgeFont_ = CondensedToFit(MakeFont(faces.song, kBadgePixels, true, dpi_), kBadgeCaption,
                              Scale(kBadgeRoom, dpi_));
  songFont_ = MakeFont(faces.song, kSongButtonPixels, false, dpi_);
  // The controls take the new fonts before the old ones go.
  for (const auto& [handle, row] : rows_) SetControlFont(handle, *row, true);
  for (HFONT font : old) {
    if (font) DeleteObject(font);
  }
}

void MainWindow::SetControlFont(HWND control, const layout::Control& row, bool redraw) {
  HFONT font = interfaceFont_;
  if (row.face == layout::Face::VsBadge) font = badgeFont_;
  if (row.face == layout::Face::SongSmall) font = songFont_;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
  // A new font brings the font's own margins; a multi-line box has none,
  // so that the usage text's framed title, 22 full-width characters, fits
  // the output box's width as one line.
  if (row.kind == layout::Kind::TextEdit)
    SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
}

void MainWindow::ApplyScale() {
  SizeWindow();
  for (const auto& [handle, row] : rows_) {
    const RECT place = ScaledPlace(WindowPlace(*row), dpi_);
    SetWindowPos(handle, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (panel_) {
    const RECT place = ScaledPlace(layout::kWebPanelPlace, dpi_);
    SetWindowPos(panel_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  MakeFonts();
}

void MainWindow::SizeWindow() {
  const SIZE client = ClientSize(dpi_);
  const SIZE outer = OuterSize(client, kStyle, kExStyle, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the frame is drawn at another scale than the one asked for (a
  // system without per-monitor scaling of the frame), the client area is
  // what counts: the outer size makes up the difference.
  RECT got{};
  GetClientRect(window_, &got);
  if (got.right != client.cx || got.bottom != client.cy) {
    SetWindowPos(window_, nullptr, 0, 0, outer.cx + client.cx - got.right,
                 outer.cy + client.cy - got.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

const layout::Control* MainWindow::RowOf(HWND control) const {
  for (const auto& [handle, row] : rows_) {
    if (handle == control) return row;
  }
  return nullptr;
}

HBRUSH MainWindow::Brush(layout::Rgb colour) {
  HBRUSH& brush = brushes_[colour];
  if (!brush) brush = CreateSolidBrush(ColourRef(colour));
  return brush;
}

LRESULT MainWindow::ControlColour(HDC dc, HWND control, bool edit) {
  const layout::Control* row = RowOf(control);
  if (!row || row->kind == layout::Kind::Button) {
    return DefWindowProcW(window_, edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                          reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  }
  SetTextColor(dc, ColourRef(row->text));
  SetBkMode(dc, OPAQUE);
  if (row->background == layout::kUnset) {
    // Labels and group boxes on the window's face colour.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  SetBkColor(dc, ColourRef(row->background));
  return reinterpret_cast<LRESULT>(Brush(row->background));
}

// The group boxes, drawn the classic way under the controls: an etched frame
// whose top runs through the middle of the caption, and the caption in its
// colour on the window's face colour. A themed group box control would draw
// its caption in the theme's colour, and a group box control over the others
// would need them all clipped against it.
void MainWindow::Paint(HDC dc) {
  HGDIOBJ oldFont = SelectObject(dc, interfaceFont_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int frameTop = std::min(Scale(6, dpi_), int(metrics.tmHeight / 2));
  for (const layout::Control* group : groups_) {
    const layout::Rect place = group->place;
    const int left = Scale(place.x, dpi_);
    const int top = Scale(place.y, dpi_);
    RECT frame{left, top + frameTop, Scale(place.x + place.width, dpi_),
               Scale(place.y + place.height, dpi_)};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring caption = group->caption ? WideFromUtf8(group->caption) : std::wstring();
    if (caption.empty()) continue;
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &size);
    const int x = left + (frame.right - left - size.cx) / 2;
    const int y = top + frameTop - size.cy / 2;
    RECT blank{x - Scale(2, dpi_), y, x + size.cx + Scale(2, dpi_), y + size.cy};
    FillRect(dc, &blank, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColourRef(group->text));
    TextOutW(dc, x, y, caption.c_str(), int(caption.size()));
  }
  SelectObject(dc, oldFont);
}

bool MainWindow::SetPointer(HWND control, WORD hitTest) {
  const layout::Control* row = RowOf(control);
  if (!row || row->kind != layout::Kind::Button || hitTest != HTCLIENT) return false;
  switch (row->pointer) {
    case layout::Pointer::Hand:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return true;
    case layout::Pointer::Cross:
      SetCursor(LoadCursorW(nullptr, IDC_CROSS));
      return true;
    case layout::Pointer::Usual:
      return false;
  }
  return false;
}

std::string MainWindow::Text(Box box) const {
  HWND edit = Control(box);
  if (!edit) return {};
  std::wstring text(std::size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
  return kept_.at(std::size_t(IndexOf(box))).Bytes(ShownFromEdit(text));
}

void MainWindow::SetText(Box box, std::string_view gbk) {
  ShowEditText(box, EditText(kept_.at(std::size_t(IndexOf(box))).Show(gbk)));
}

void MainWindow::ShowEditText(Box box, const std::wstring& text) {
  HWND edit = Control(box);
  if (!edit) return;
  SetWindowTextW(edit, text.c_str());
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  if (IsMultiLine(edit)) SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void MainWindow::Append(Box box, std::string_view gbk) {
  HWND edit = Control(box);
  if (!edit || !IsMultiLine(edit)) return;
  const std::wstring text = EditText(kept_.at(std::size_t(IndexOf(box))).Append(gbk));
  const int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, WPARAM(end), LPARAM(end));
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void MainWindow::SetShown(Button button, bool shown) {
  HWND handle = Control(button);
  if (!handle) return;
  // A button that hides itself (one of a pair, clicked) must not leave the
  // focus on a hidden control.
  if (!shown && GetFocus() == handle) SetFocus(Control(Box::FirstRoster));
  ShowWindow(handle, shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::Close() {
  if (window_) SendMessageW(window_, WM_CLOSE, 0, 0);
}

bool MainWindow::IsMultiLine(HWND control) const {
  return control && (control == Control(Box::FirstRoster) ||
                     control == Control(Box::SecondRoster) || control == Control(Box::Output));
}

void MainWindow::MoveFocusInCycle(bool backward) {
  HWND first = Control(Box::FirstRoster);
  HWND second = Control(Box::SecondRoster);
  HWND current = GetFocus();
  HWND next = backward ? second : first;
  if (current == first) next = second;
  if (current == second) next = first;
  SetFocus(next);
}

bool MainWindow::PreTranslate(const MSG& message) {
  if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN) {
    switch (message.wParam) {
      case VK_TAB:
        MoveFocusInCycle(GetKeyState(VK_SHIFT) < 0);
        return true;
      case VK_ESCAPE:
        Close();
        return true;
      case VK_RETURN:
        // There is no default button, and a single-line box would beep.
        return !IsMultiLine(message.hwnd);
      default:
        return false;
    }
  }
  // The characters of those keys, when they come without their key.
  if (message.message == WM_CHAR) {
    switch (message.wParam) {
      case L'\t':
      case 0x1B:
        return true;
      case L'\r':
      case L'\n':
        return !IsMultiLine(message.hwnd);
      default:
        return false;
    }
  }
  return false;
}

void MainWindow::ShowForTyping() {
  ShowWindow(window_, SW_SHOW);
  // From now on the window's own painting (the group boxes) leaves its
  // controls alone. Not before: a window that clips its controls has every
  // control erased while it is shown, and so appears only after that.
  SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | WS_CLIPCHILDREN);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  HWND roster = Control(Box::FirstRoster);
  SetFocus(roster);
  const int end = GetWindowTextLengthW(roster);
  SendMessageW(roster, EM_SETSEL, WPARAM(end), LPARAM(end));
  SendMessageW(roster, EM_SCROLLCARET, 0, 0);
}

namespace {

struct MenuEntry {
  MenuCommand command;
  const char* caption;  // UTF-8
};

constexpr MenuEntry kEditEntries[] = {
    {MenuCommand::Undo, "撤销(&U)"},   {MenuCommand::Cut, "剪切(&T)"},
    {MenuCommand::Copy, "复制(&C)"},   {MenuCommand::Paste, "粘贴(&P)"},
    {MenuCommand::Delete, "删除(&D)"}, {MenuCommand::SelectAll, "全选(&A)"},
};
constexpr MenuEntry kPictureEntries[] = {
    {MenuCommand::CopyPicture, "复制为图片(&I)"},
    {MenuCommand::SavePicture, "保存为图片(&S)…"},
};

void AddEntry(HMENU menu, const MenuEntry& entry, bool enabled) {
  AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED),
              UINT_PTR(ControlId(entry.command)), WideFromUtf8(entry.caption).c_str());
}

}  // namespace

HMENU MainWindow::OutputMenu() const {
  HWND box = Control(Box::Output);
  HMENU menu = CreatePopupMenu();
  if (!box || !menu) return menu;
  DWORD start = 0, end = 0;
  SendMessageW(box, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  const DWORD length = DWORD(GetWindowTextLengthW(box));
  const bool selection = start != end;
  const bool writable = !(GetWindowLongW(box, GWL_STYLE) & ES_READONLY);
  // In kEditEntries' order, as the edit control enables its own entries.
  const bool enabled[std::size(kEditEntries)] = {
      writable && SendMessageW(box, EM_CANUNDO, 0, 0) != 0,
      writable && selection,
      selection,
      writable && IsClipboardFormatAvailable(CF_UNICODETEXT),
      writable && selection,
      length > 0 && !(start == 0 && end == length),
  };
  for (std::size_t i = 0; i < std::size(kEditEntries); ++i) {
    AddEntry(menu, kEditEntries[i], enabled[i]);
    // Grouped as the control's own menu groups them.
    if (kEditEntries[i].command == MenuCommand::Undo ||
        kEditEntries[i].command == MenuCommand::Delete)
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const MenuEntry& entry : kPictureEntries) AddEntry(menu, entry, length > 0);
  return menu;
}

// At the pointer; from the keyboard (Shift+F10, the menu key) at the caret
// when it is in view, else at the box's corner.
void MainWindow::ShowOutputMenu(LPARAM place) {
  HWND box = Control(Box::Output);
  if (GetFocus() != box) SetFocus(box);
  POINT at{GET_X_LPARAM(place), GET_Y_LPARAM(place)};
  if (place == -1) {
    RECT inside{};
    GetClientRect(box, &inside);
    POINT caret{};
    if (!GetCaretPos(&caret) || !PtInRect(&inside, caret)) caret = {0, 0};
    at = caret;
    ClientToScreen(box, &at);
  }
  HMENU menu = OutputMenu();
  if (!menu) return;
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                 nullptr);
  DestroyMenu(menu);
}

void MainWindow::RunMenuCommand(MenuCommand command) {
  HWND box = Control(Box::Output);
  switch (command) {
    case MenuCommand::Undo:
      SendMessageW(box, WM_UNDO, 0, 0);
      break;
    case MenuCommand::Cut:
      SendMessageW(box, WM_CUT, 0, 0);
      break;
    case MenuCommand::Copy:
      SendMessageW(box, WM_COPY, 0, 0);
      break;
    case MenuCommand::Paste:
      SendMessageW(box, WM_PASTE, 0, 0);
      break;
    case MenuCommand::Delete:
      SendMessageW(box, WM_CLEAR, 0, 0);
      break;
    case MenuCommand::SelectAll:
      SendMessageW(box, EM_SETSEL, 0, -1);
      break;
    case MenuCommand::CopyPicture:
      if (onPictureEntry_) onPictureEntry_(PictureEntry::Copy);
      break;
    case MenuCommand::SavePicture:
      if (onPictureEntry_) onPictureEntry_(PictureEntry::Save);
      break;
  }
}

LRESULT CALLBACK MainWindow::OutputBoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR id, DWORD_PTR self) {
  switch (message) {
    case WM_CONTEXTMENU:
      reinterpret_cast<MainWindow*>(self)->ShowOutputMenu(lParam);
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, OutputBoxProcedure, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wParam, lParam);
}

void MainWindow::Later(std::function<void()> task) {
  if (!window_) return;
  later_.push_back(std::move(task));
  PostMessageW(window_, kRunLater, 0, 0);
}

HWND MainWindow::AttachPanel(WebPanelFactory& panels, const WebPanelSettings& settings) {
  if (!window_) return nullptr;
  // The user may already be typing.
  HWND focus = GetFocus();
  panel_ = panels.Create(settings, window_, ScaledPlace(layout::kWebPanelPlace, dpi_));
  if (GetFocus() != focus && focus && IsWindow(focus)) SetFocus(focus);
  return panel_;
}

// The focus goes back where it was when the window was last left; at first,
// to the first roster.
void MainWindow::Activated(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus)) lastFocus_ = focus;
    return;
  }
  if (HIWORD(wParam)) return;  // minimized
  HWND target = lastFocus_;
  if (!target || !IsWindow(target) || !IsWindowVisible(target)) target = Control(Box::FirstRoster);
  SetFocus(target);
}

void MainWindow::DpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyScale();
  InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->boxes_ = {};
    self->buttons_ = {};
    self->rows_.clear();
    self->lastFocus_ = nullptr;
    self->panel_ = nullptr;
    self->later_.clear();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && !lParam) {
        if (const auto command = MenuCommandOfId(LOWORD(wParam))) {
          RunMenuCommand(*command);
          return 0;
        }
      }
      if (HIWORD(wParam) == BN_CLICKED && lParam) {
        if (const auto button = ButtonOfId(LOWORD(wParam)); button && onClick_) onClick_(*button);
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return ControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                           message == WM_CTLCOLOREDIT);
    case WM_SETCURSOR:
      if (SetPointer(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
      break;
    case WM_ACTIVATE:
      Activated(wParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (lParam & PRF_ERASEBKGND) {
        RECT client;
        GetClientRect(window_, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      }
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_CLOSE:
      // The save runs while every control still exists, so that a failed
      // save's box shows over the window; a close asked for while it runs
      // (from that box's loop) waits for it.
      if (closing_) return 0;
      closing_ = true;
      if (onClosing_) onClosing_();
      DestroyWindow(window_);
      return 0;
    case kRunLater: {
      if (later_.empty()) return 0;
      std::function<void()> task = std::move(later_.front());
      later_.erase(later_.begin());
      task();
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam && onSessionEnd_) onSessionEnd_();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      if (message == WM_DPICHANGED) {
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      }
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace vormaline::win32
