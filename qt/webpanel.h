#pragma once

#include "ui/webpanel.h"

namespace vormaline {

// The web panel module (webpanel.cpp): a Qt plugin, the only code that
// includes Qt WebEngine, offering WebPanelFactory. The program loads it after
// its window is on screen (qt/panelmodule.h); nothing links it.

// Zoom factor of a text size: 0 smallest .. 4 largest, 2 is 1.0; out-of-range
// sizes act as the nearest end.
inline double ZoomFactorForTextSize(int textSize) {
  constexpr double kStep = 0.2;
  return 1.0 + kStep * (ClampedTextSize(textSize) - 2);
}

}  // namespace vormaline
