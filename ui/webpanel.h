#pragma once

#include <algorithm>
#include <string>

#include "ui/addresses.h"

namespace vormaline {

// What the window's embedded web panel is made with, for whichever browser
// control a front end embeds at layout::kWebPanelPlace.
struct WebPanelSettings {
  std::string address;  // empty: nothing is loaded
  int textSize = 2;     // 0 smallest .. 4 largest, clamped
  bool offline = false;
  bool silent = false;

  bool operator==(const WebPanelSettings&) const = default;
};

// The text size a browser control is given: below 0 acts as 0, above 4 as 4.
constexpr int ClampedTextSize(int textSize) { return std::clamp(textSize, 0, 4); }

// The window's panel: the maker's page at medium text size, with dialogs;
// offline when its engine cannot run pages in a sandbox.
inline WebPanelSettings WindowPanelSettings(bool sandboxed) {
  return WebPanelSettings{
      .address = kPanelPage, .textSize = 2, .offline = !sandboxed, .silent = false};
}

}  // namespace vormaline
