#pragma once

// The window's scale: measures of the layout table are at 96 dots per inch,
// the window draws them at its monitor's. The functions that tell a window's
// own DPI came after Windows 7 and are looked up at run time; without them the
// system's DPI serves.

#include <windows.h>

namespace vormaline::win32 {

inline constexpr UINT kBaseDpi = 96;

#ifndef WM_DPICHANGED
inline constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// A measure of the table at `dpi`, rounded to the nearest pixel.
inline int Scale(int measure, UINT dpi) { return MulDiv(measure, int(dpi), int(kBaseDpi)); }

// The DPI `window` is drawn at: its monitor's under per-monitor scaling, else
// the system's.
UINT WindowDpi(HWND window);

// The outer size of a window of `style` whose client area is `client` (in
// pixels at `dpi`), frame and caption bar drawn at `dpi`.
SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

// The system's message font at `dpi`.
LOGFONTW MessageFont(UINT dpi);

}  // namespace vormaline::win32
