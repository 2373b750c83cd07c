#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/kepttext.h"
#include "ui/controls.h"
#include "ui/layout.h"
#include "ui/webpanel.h"
#include "ui/window.h"
#include "win32/controlids.h"
#include "win32/webpanel.h"

namespace vormaline::win32 {

// The picture entries of the output box's context menu.
enum class PictureEntry { Copy, Save };

// The program's only window, built from the layout table (ui/layout.cpp) with
// the system's own controls. The rest of the program reaches its boxes and
// buttons by id (ui/controls.h) through the window interface, with texts as
// GBK bytes and CR LF line breaks. Every control is a child of the window
// itself, at its group box's place plus its own, so that the window sees
// every click and colours every control; the window draws the group boxes
// (frame and coloured caption) under them.
class MainWindow : public Window {
 public:
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  static constexpr DWORD kExStyle = 0;

  // Builds the hidden window with all its controls, at its place centred on
  // the primary monitor's work area; null when the system refuses.
  static std::unique_ptr<MainWindow> Create(HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  std::string Text(Box box) const override;
  void SetText(Box box, std::string_view gbk) override;
  void Append(Box box, std::string_view gbk) override;
  void SetShown(Button button, bool shown) override;
  // WM_CLOSE: the same path as the close box and Esc.
  void Close() override;

  // Runs `command` on every click of a button while the window exists.
  void OnClick(std::function<void(Button)> command) { onClick_ = std::move(command); }
  // Runs once, when the window accepts a close, while every control still exists.
  void OnClosing(std::function<void()> handler) { onClosing_ = std::move(handler); }
  // Runs `command` when a picture entry of the output box's menu is chosen.
  void OnPictureEntry(std::function<void(PictureEntry)> command) {
    onPictureEntry_ = std::move(command);
  }
  // Runs when the session ends for sure (WM_ENDSESSION): no box may show then.
  void OnSessionEnd(std::function<void()> handler) { onSessionEnd_ = std::move(handler); }

  // The keys the window takes before the control with the focus sees them:
  // Tab and Shift+Tab between the rosters, Esc closing, Enter outside the
  // multi-line boxes doing nothing. True when `message` was handled; the
  // message loop then neither translates nor dispatches it.
  bool PreTranslate(const MSG& message);

  // Shows the window in front, the caret at the end of the first roster.
  void ShowForTyping();

  // Runs `task` from the message loop after the messages waiting now (after
  // the first frame's paint, when called right after ShowForTyping), unless
  // the window is gone by then.
  void Later(std::function<void()> task);

  // Makes the web panel at its place, below the visible client area, kept at
  // the window's scale; the focus stays where it is. Null when it cannot be
  // made (the reason is the factory's).
  HWND AttachPanel(WebPanelFactory& panels, const WebPanelSettings& settings);
  HWND Panel() const { return panel_; }

  // The output box's context menu as it would pop up now: the edit
  // control's entries, enabled as the control itself enables them, then the
  // picture entries, enabled when the box holds text. Its WM_COMMANDs go to
  // the window. The caller destroys it.
  HMENU OutputMenu() const;

  HWND Handle() const { return window_; }
  HWND Control(Box box) const { return boxes_[std::size_t(IndexOf(box))]; }
  HWND Control(Button button) const { return buttons_[std::size_t(IndexOf(button))]; }
  UINT Dpi() const { return dpi_; }

 private:
  explicit MainWindow(HINSTANCE instance);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void LoadIcons();

  void CreateControls();
  void ApplyScale();  // places, sizes and faces at dpi_
  void SizeWindow();  // the window's own size at dpi_
  void MakeFonts();
  void SetControlFont(HWND control, const layout::Control& row, bool redraw);
  void Paint(HDC dc);
  const layout::Control* RowOf(HWND control) const;
  HBRUSH Brush(layout::Rgb colour);
  LRESULT ControlColour(HDC dc, HWND control, bool edit);
  bool SetPointer(HWND control, WORD hitTest);
  bool IsMultiLine(HWND control) const;
  void MoveFocusInCycle(bool backward);
  void Activated(WPARAM wParam);
  void DpiChanged(UINT dpi, const RECT& suggested);
  void ShowEditText(Box box, const std::wstring& text);
  static LRESULT CALLBACK OutputBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR id, DWORD_PTR self);
  void ShowOutputMenu(LPARAM place);
  void RunMenuCommand(MenuCommand command);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  UINT dpi_ = 96;
  std::array<HWND, kBoxCount> boxes_{};
  std::array<HWND, kButtonCount> buttons_{};
  // Every control with its row of the table, in creation order.
  std::vector<std::pair<HWND, const layout::Control*>> rows_;
  std::vector<const layout::Control*> groups_;  // drawn, not made
  // The bytes each box was given, for what it still shows unchanged.
  std::array<KeptText, kBoxCount> kept_{};
  HFONT interfaceFont_ = nullptr;
  HFONT badgeFont_ = nullptr;
  HFONT songFont_ = nullptr;
  std::map<layout::Rgb, HBRUSH> brushes_;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HWND lastFocus_ = nullptr;
  HWND panel_ = nullptr;
  std::vector<std::function<void()>> later_;
  bool closing_ = false;
  std::function<void(Button)> onClick_;
  std::function<void()> onClosing_;
  std::function<void()> onSessionEnd_;
  std::function<void(PictureEntry)> onPictureEntry_;
};

}  // namespace vormaline::win32
