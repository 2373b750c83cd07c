#pragma once

// Fakes of the window and the platform services for the toolkit-free tests,
// the front ends' tests and the benchmarks: each records what the program
// asked of it and touches nothing outside the process.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/services.h"
#include "ui/window.h"

namespace vormaline::fakes {

// Always reads the same time, 2024年3月5日 8点7分 unless a test sets another.
class FakeClock : public Clock {
 public:
  LocalTime Now() override;
  LocalTime now{2024, 3, 5, 8, 7};
  int reads = 0;
};

class FakeTextClipboard : public Clipboard {
 public:
  void PutText(std::string_view gbk) override;
  std::vector<std::string> texts;
};

class FakeLinks : public LinkOpener {
 public:
  void Open(const std::string& address) override;
  std::vector<std::string> opened;
};

// Answers every warning at once and keeps its title and text, GBK, joined by '\n'.
class FakeMessages : public MessageBoxService {
 public:
  void Warn(std::string_view titleGbk, std::string_view textGbk) override;
  std::vector<std::string> warnings;
};

// A window of plain texts: every box starts empty and every button shown, as
// the controls are created. Keeps what each operation did, in order, so that
// tests can check the order of a sequence.
class FakeWindow : public Window {
 public:
  std::string Text(Box box) const override;
  void SetText(Box box, std::string_view gbk) override;
  // Single-line boxes take no appends, as in the real window.
  void Append(Box box, std::string_view gbk) override;
  void SetShown(Button button, bool shown) override;
  void Close() override;

  bool Shown(Button button) const { return shown[std::size_t(IndexOf(button))]; }

  std::array<std::string, kBoxCount> texts;
  std::array<bool, kButtonCount> shown{true, true, true, true, true, true,
                                       true, true, true, true, true, true};
  int closes = 0;
  // "text 4", "append 9", "hide 3", "show 1", "close": one entry per call.
  std::vector<std::string> calls;
};

// Whether a box is one of the three multi-line ones.
constexpr bool MultiLine(Box box) {
  return box == Box::FirstRoster || box == Box::SecondRoster || box == Box::Output;
}

// The toolkit-free services, wired into a Services.
struct FakeServices {
  FakeClock clock;
  FakeTextClipboard clipboard;
  FakeLinks links;
  FakeMessages messages;
  Services services{clock, clipboard, links, messages};
};

}  // namespace vormaline::fakes
