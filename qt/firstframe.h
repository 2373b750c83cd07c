#pragma once

#include <functional>

class QWidget;

namespace vormaline {

// Runs `then` from the event loop once the window's first frame is out: right
// after its first expose event, whose handling paints and flushes that frame.
// For work the user does not see in that frame, so that it does not hold the
// window back. Runs nothing when the window has no native window yet (it was
// never shown); `then` goes with the window.
void AfterFirstFrame(QWidget* window, std::function<void()> then);

}  // namespace vormaline
