// The start-up baseline of the Windows program: a window of the same client
// size built from the same layout table with the system's plain controls, in
// one Chinese face, showing the same captions, seeded field texts and usage
// text, and nothing else of the program (no settings file, no colours, no
// drawn group captions, no icon, no badge face, no shop page). It carries the
// program's manifest, so that both load the same common controls.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>

#include "support/seededtext.h"
#include "text/gb18030.h"
#include "ui/layout.h"
#include "ui/usagetext.h"

namespace {

using vormaline::Box;
namespace layout = vormaline::layout;

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

using vormaline::bench::SeededText;

std::wstring Wide(std::string_view gbk) {
  const std::u16string text = vormaline::gb18030::ToUtf16(gbk);
  return std::wstring(text.begin(), text.end());
}

// A roster is stored as names joined by '|', one a line in its box.
std::wstring BoxText(int box) {
  if (Box(box) == Box::Output)
    return Wide(vormaline::gb18030::FromUtf8(vormaline::UsageTextUtf8()));
  std::wstring text;
  for (wchar_t c : Wide(SeededText(box))) {
    if (c == L'|')
      text += L"\r\n";
    else
      text += c;
  }
  return text;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"LayoutBaseline";
  RegisterClassExW(&windowClass);
  RECT outer{0, 0, layout::kClientWidth, layout::kClientHeight};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  const std::wstring title = Wide(vormaline::gb18030::FromUtf8(layout::kTitle));
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  HFONT font =
      CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Noto Sans CJK SC");

  // Every control a child of the window, at its group box's place plus its own.
  POINT origins[4] = {};
  for (const layout::Control& control : layout::Controls()) {
    const POINT origin = origins[control.group];
    const wchar_t* windowClassName = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    std::wstring text =
        control.caption ? Wide(vormaline::gb18030::FromUtf8(control.caption)) : std::wstring();
    switch (control.kind) {
      case layout::Kind::GroupBox:
        windowClassName = L"BUTTON";
        style |= BS_GROUPBOX;
        origins[control.number] = {origin.x + control.place.x, origin.y + control.place.y};
        break;
      case layout::Kind::Label:
        break;
      case layout::Kind::LineEdit:
        windowClassName = L"EDIT";
        style |= ES_AUTOHSCROLL | WS_TABSTOP;
        exStyle = WS_EX_CLIENTEDGE;
        text = BoxText(control.number);
        break;
      case layout::Kind::TextEdit:
        windowClassName = L"EDIT";
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;
        exStyle = WS_EX_CLIENTEDGE;
        text = BoxText(control.number);
        break;
      case layout::Kind::Button:
        windowClassName = L"BUTTON";
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    }
    HWND child =
        CreateWindowExW(exStyle, windowClassName, text.c_str(), style, origin.x + control.place.x,
                        origin.y + control.place.y, control.place.width, control.place.height,
                        window, nullptr, instance, nullptr);
    if (control.kind == layout::Kind::TextEdit || control.kind == layout::Kind::LineEdit) {
      SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
    }
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ShowWindow(window, SW_SHOW);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DeleteObject(font);
  return static_cast<int>(message.wParam);
}
