// The web panel on Windows: the program's start with a panel factory that is
// there or not, the panel after the first frame at its place and scale, a run
// going on without it; and Wine's own WebBrowser control in its host (Wine's
// browser engine is off in these tests, so no page loads and no dialog asks
// for one).

#include <gtest/gtest.h>
#include <windows.h>

#include <exdisp.h>
#include <ole2.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "picturefakes.h"
#include "support/fakes.h"
#include "support/files.h"
#include "ui/addresses.h"
#include "win32/dpi.h"
#include "win32/program.h"
#include "win32/webpanel.h"

namespace vormaline::win32 {
namespace {

using test::ReadBytes;

constexpr wchar_t kWindowClass[] = L"VormalineMainWindow";
// Registered nowhere: the class of a control that is missing.
constexpr CLSID kMissingClass = {
    0x1B7E2C55, 0x0F3A, 0x4D6E, {0x9A, 0x41, 0x5C, 0x7D, 0x0E, 0x2B, 0x66, 0x19}};

UINT PrefixDpi() {
  const char* dpi = std::getenv("VORMALINE_TEST_DPI");
  return dpi ? UINT(std::atoi(dpi)) : 96;
}

HWND MainHandle() { return FindWindowW(kWindowClass, nullptr); }

RECT ChildRect(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Visible top-level windows of this process other than `except`: a dialog
// that the control put up.
std::vector<HWND> OtherVisibleWindows(HWND except) {
  struct Search {
    HWND except;
    std::vector<HWND> found;
  } search{except, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && window != s.except && IsWindowVisible(window)) {
          s.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Makes a plain child window in place of the control, or nothing.
class FakePanels : public WebPanelFactory {
 public:
  bool Available() override {
    ++checks;
    return available;
  }
  HWND Create(const WebPanelSettings& settings, HWND parent, const RECT& place) override {
    requested.push_back(settings);
    parents.push_back(parent);
    // The first frame is out: the window shown, nothing left to paint.
    painted.push_back(IsWindowVisible(parent) && !GetUpdateRect(parent, nullptr, FALSE));
    if (!make) return nullptr;
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  std::wstring Failure() const override { return L"no control in this test"; }

  bool available = true;
  bool make = true;
  int checks = 0;
  std::vector<WebPanelSettings> requested;
  std::vector<HWND> parents;
  std::vector<bool> painted;
};

class OleThread : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OleInitialize(nullptr), S_OK); }
  void TearDown() override { OleUninitialize(); }

  // Takes the waiting messages through the program's loop step until `done`,
  // for at most five seconds.
  template <typename Condition>
  bool PumpUntil(Condition done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 5000) return false;
      MSG message;
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        continue;
      }
      if (message.message == WM_QUIT) continue;
      Deliver(program_ ? &program_->window() : nullptr, message);
    }
    return true;
  }

  void Pump() {
    PumpUntil([] {
      MSG message;
      return !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    });
  }

  bool Start(WebPanelFactory& panels) {
    program_ = std::make_unique<Program>(GetModuleHandleW(nullptr), fakes_.services, pictures_,
                                         SettingsPlace{folder_.settings(), {}, true}, &panels);
    return program_->Start();
  }

  void Stop() {
    program_.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  test::TempFolder folder_;
  fakes::FakePictureClipboard pictureClipboard_;
  fakes::FakeSaveDialog saveDialog_;
  PictureServices pictures_{pictureClipboard_, saveDialog_};
  fakes::FakeServices fakes_;
  std::unique_ptr<Program> program_;
};

// ---- the program with its panel --------------------------------------------

using PanelStart = OleThread;

TEST_F(PanelStart, ThePanelFollowsTheFirstFrameAtItsPlaceWithTheWindowsSettings) {
  FakePanels panels;
  ASSERT_TRUE(Start(panels));
  EXPECT_EQ(panels.checks, 1);
  // Not yet: the window is on screen without it.
  EXPECT_TRUE(panels.requested.empty());
  EXPECT_TRUE(IsWindowVisible(MainHandle()));
  ASSERT_TRUE(PumpUntil([&] { return !panels.requested.empty(); }));
  Pump();

  ASSERT_EQ(panels.requested.size(), 1u);
  EXPECT_EQ(
      panels.requested[0],
      (WebPanelSettings{.address = kPanelPage, .textSize = 2, .offline = false, .silent = false}));
  EXPECT_EQ(panels.parents[0], MainHandle());
  EXPECT_TRUE(panels.painted[0]);

  // 4, 301, 560 × 65 at the window's scale, below its client area.
  MainWindow& window = program_->window();
  HWND panel = window.Panel();
  ASSERT_TRUE(panel);
  const RECT expected = PrefixDpi() == 144 ? RECT{6, 452, 846, 549} : RECT{4, 301, 564, 366};
  EXPECT_TRUE(SameRect(ChildRect(panel), expected)) << Show(ChildRect(panel));
  RECT client{};
  GetClientRect(MainHandle(), &client);
  EXPECT_GE(ChildRect(panel).top, client.bottom);
  // The user's typing is not interrupted.
  EXPECT_EQ(GetFocus(), window.Control(Box::FirstRoster));
  EXPECT_TRUE(fakes_.messages.warnings.empty());

  // And it keeps its place at another scale.
  RECT suggested{};
  GetWindowRect(MainHandle(), &suggested);
  SendMessageW(MainHandle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_TRUE(SameRect(ChildRect(panel), RECT{8, 602, 1128, 732})) << Show(ChildRect(panel));
  Stop();
}

TEST_F(PanelStart, APanelThatCannotBeMadeLeavesTheRunGoingAndSaysWhyInTheLog) {
  FakePanels panels;
  panels.make = false;
  ASSERT_TRUE(Start(panels));
  ASSERT_TRUE(PumpUntil([&] { return !panels.requested.empty(); }));
  Pump();

  EXPECT_TRUE(IsWindowVisible(MainHandle()));
  EXPECT_FALSE(program_->window().Panel());
  EXPECT_TRUE(fakes_.messages.warnings.empty());
  EXPECT_EQ(program_->LogFile(), folder_.path() / "vormaline.log");
  const std::string log = ReadBytes(program_->LogFile());
  // "2024-03-05 08:07:00 " and the reason.
  const std::string reason =
      "vormaline: going on without the web panel: no control in this test\r\n";
  ASSERT_EQ(log.size(), 20 + reason.size()) << log;
  EXPECT_EQ(log.substr(20), reason);
  EXPECT_EQ(log[4], '-');
  EXPECT_EQ(log[13], ':');
  Stop();
}

TEST_F(PanelStart, ACloseBeforeThePanelComesMakesNoPanel) {
  FakePanels panels;
  ASSERT_TRUE(Start(panels));
  program_->window().Close();
  Pump();
  EXPECT_FALSE(MainHandle());
  EXPECT_TRUE(panels.requested.empty());
  Stop();
}

// The start fails the same way whether the factory says so or the control's
// class cannot be found: a message, no window, no page, no file.
TEST_F(PanelStart, AMissingControlFailsTheStartBeforeAnythingHappens) {
  FakePanels absent;
  absent.available = false;
  WebBrowserPanels unregistered(kMissingClass);
  for (WebPanelFactory* panels : std::vector<WebPanelFactory*>{&absent, &unregistered}) {
    fakes_.messages.warnings.clear();
    EXPECT_FALSE(Start(*panels));
    // 启动失败 \n 无法载入启动窗口：内嵌网页控件无法创建。
    ASSERT_EQ(fakes_.messages.warnings.size(), 1u);
    EXPECT_EQ(fakes_.messages.warnings[0],
              "\xC6\xF4\xB6\xAF\xCA\xA7\xB0\xDC\n"
              "\xCE\xDE\xB7\xA8\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xA3\xBA"
              "\xC4\xDA\xC7\xB6\xCD\xF8\xD2\xB3\xBF\xD8\xBC\xFE\xCE\xDE\xB7\xA8\xB4\xB4"
              "\xBD\xA8\xA1\xA3");
    EXPECT_FALSE(MainHandle());
    EXPECT_TRUE(fakes_.links.opened.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.settings()));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "vormaline.log"));
    EXPECT_TRUE(absent.requested.empty());
    Stop();
  }
}

// ---- Wine's WebBrowser control in its host ----------------------------------

class WebBrowserHost : public OleThread {
 protected:
  void SetUp() override {
    OleThread::SetUp();
    parent_ = CreateWindowExW(0, L"STATIC", L"panel test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              700, 500, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override {
    if (IsWindow(parent_)) DestroyWindow(parent_);
    OleThread::TearDown();
  }

  HWND parent_ = nullptr;
};

TEST_F(WebBrowserHost, TheControlIsThereAndTakesItsPlaceAndSettings) {
  struct Case {
    WebPanelSettings settings;
  };
  const Case cases[] = {
      {{.address = "", .textSize = 9, .offline = true, .silent = true}},
      {{.address = "", .textSize = -3, .offline = false, .silent = false}},
  };
  WebBrowserPanels panels;
  ASSERT_TRUE(panels.Available());
  for (const Case& c : cases) {
    const RECT place{6, 452, 846, 549};
    HWND host = panels.Create(c.settings, parent_, place);
    ASSERT_TRUE(host) << std::string(panels.Failure().begin(), panels.Failure().end());
    EXPECT_EQ(GetParent(host), parent_);
    EXPECT_TRUE(SameRect(ChildRect(host), place)) << Show(ChildRect(host));
    IWebBrowser2* browser = BrowserOf(host);
    ASSERT_TRUE(browser);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(browser->get_Offline(&flag), S_OK);
    EXPECT_EQ(flag, c.settings.offline ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(browser->get_Silent(&flag), S_OK);
    EXPECT_EQ(flag, c.settings.silent ? VARIANT_TRUE : VARIANT_FALSE);
    Pump();
    EXPECT_TRUE(OtherVisibleWindows(parent_).empty());
    // The host's one reference goes with it, once: ours is then the last.
    const ULONG held = browser->AddRef();
    DestroyWindow(host);
    EXPECT_FALSE(BrowserOf(host));
    EXPECT_EQ(browser->Release(), held - 2);
  }
}

TEST_F(WebBrowserHost, TheFocusGoesOnToTheControl) {
  WebBrowserPanels panels;
  HWND host = panels.Create(WebPanelSettings{}, parent_, RECT{4, 301, 564, 366});
  ASSERT_TRUE(host);
  SetFocus(host);
  Pump();
  HWND focus = GetFocus();
  EXPECT_NE(focus, host);
  EXPECT_TRUE(IsChild(host, focus));
}

TEST_F(WebBrowserHost, OnlyWindowsOfThePanelHaveAControl) {
  EXPECT_FALSE(BrowserOf(parent_));
  EXPECT_FALSE(BrowserOf(nullptr));
}

}  // namespace
}  // namespace vormaline::win32
