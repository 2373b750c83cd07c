#pragma once

#include <thread>

namespace vormaline {

// Reads the system's font configuration (dozens of files and the font caches,
// the largest part of the cost of the first text the window draws) on a
// thread of its own, while the main thread connects to the display, which
// needs no fonts. Qt then finds the configuration loaded. Waits for the
// thread when destroyed or asked to; a build without fontconfig does nothing.
class FontConfigPreload {
 public:
  FontConfigPreload();
  ~FontConfigPreload();
  FontConfigPreload(const FontConfigPreload&) = delete;
  FontConfigPreload& operator=(const FontConfigPreload&) = delete;

  // Returns once the configuration is loaded: called before the first font is
  // resolved, so that Qt does not read it a second time beside the thread.
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace vormaline
