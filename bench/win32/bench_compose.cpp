// 开始排表 then 复制内容 in the program's window on two rosters of 10,000
// members each, clicked as a user clicks (BM_CLICK), with the window drawn
// after each; beside the floor: the finished sheet set into the output box
// directly (WM_SETTEXT) and put on the clipboard as one CF_UNICODETEXT, drawn
// the same way. Both alternate in one run; prints the medians in ms.
// Usage: bench_compose.exe [RUNS]    (VORMALINE_BENCH_SMOKE: 200 members, 1 run)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/settingsfile.h"
#include "support/rosters.h"
#include "ui/commands.h"
#include "ui/systemclock.h"
#include "win32/mainwindow.h"
#include "win32/win32services.h"

namespace {

using namespace vormaline;

class NoLinks : public LinkOpener {
 public:
  void Open(const std::string&) override {}
};
class NoMessages : public MessageBoxService {
 public:
  void Warn(std::string_view, std::string_view) override {}
};

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / frequency;
}

// Every message the actions left, painting included, handled before the clock stops.
void Settle(HWND window) {
  UpdateWindow(window);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void PutUnicode(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const bool smoke = bench::Smoke();
  const int members = smoke ? 200 : 10000;
  const int runs = smoke ? 1 : (__argc > 1 ? std::max(1, std::atoi(__argv[1])) : 10);

  SystemClock clock;
  win32::Win32Clipboard clipboard;
  NoLinks links;
  NoMessages messages;
  Services services{clock, clipboard, links, messages};
  SettingsFile settings("Z:\\nonexistent\\settings.ini");
  std::unique_ptr<win32::MainWindow> window = win32::MainWindow::Create(instance);
  if (!window) return 1;
  window->OnClick([&](Button button) { RunCommand(button, *window, settings, services); });
  window->SetText(Box::FirstRoster, bench::RosterText(std::size_t(members), 1));
  window->SetText(Box::SecondRoster, bench::RosterText(std::size_t(members), 2));
  window->ShowForTyping();
  Settle(window->Handle());

  HWND output = window->Control(Box::Output);
  HWND compose = window->Control(Button::Compose);
  HWND copy = window->Control(Button::Copy);
  // The floor's text: the sheet as the program shows it.
  SendMessageW(compose, BM_CLICK, 0, 0);
  Settle(window->Handle());
  std::wstring sheet(std::size_t(GetWindowTextLengthW(output)) + 1, L'\0');
  sheet.resize(std::size_t(GetWindowTextW(output, sheet.data(), int(sheet.size()))));
  if (sheet.size() < std::size_t(members) * 10) {
    std::fprintf(stderr, "bench_compose: the sheet holds only %zu characters\n", sheet.size());
    return 1;
  }

  std::vector<double> program, floor;
  for (int run = 0; run < runs; ++run) {
    SetWindowTextW(output, L"");
    Settle(window->Handle());
    double start = Now();
    SendMessageW(compose, BM_CLICK, 0, 0);
    Settle(window->Handle());
    SendMessageW(copy, BM_CLICK, 0, 0);
    Settle(window->Handle());
    program.push_back(Now() - start);

    SetWindowTextW(output, L"");
    Settle(window->Handle());
    start = Now();
    SetWindowTextW(output, sheet.c_str());
    Settle(window->Handle());
    PutUnicode(window->Handle(), sheet);
    Settle(window->Handle());
    floor.push_back(Now() - start);
  }
  std::printf("members=%d runs=%d sheet_chars=%zu compose_copy_ms=%.1f direct_ms=%.1f ratio=%.2f\n",
              members, runs, sheet.size(), Median(program), Median(floor),
              Median(program) / Median(floor));
  std::fflush(stdout);
  return 0;
}
