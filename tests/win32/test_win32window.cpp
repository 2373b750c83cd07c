// The Win32 window, created for real in this process and driven with
// messages: its look at the prefix's DPI (VORMALINE_TEST_DPI, 96 or 144) and
// after a change of DPI, its keys through the message loop's pre-handling,
// the commands, the close and the end of the session with the settings file's
// bytes, and the Windows clipboard's formats.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "picturefakes.h"
#include "pngreader.h"
#include "settings/settingsfile.h"
#include "settings/settingskeys.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/picturecases.h"
#include "ui/pictureplan.h"
#include "win32/controlids.h"
#include "win32/mainwindow.h"
#include "win32/program.h"
#include "win32/sheetpicture.h"
#include "win32/widetext.h"
#include "win32/win32services.h"

namespace vormaline::win32 {
namespace {

namespace keys = settingskeys;
using test::Fixture;
using test::ReadBytes;

// MainHandle looks the window up by this class, so it gives null once the main window is
// destroyed; the tests use that to tell a closed run.
constexpr wchar_t kWindowClass[] = L"VormalineMainWindow";

// Reads the DPI the test run was started at from VORMALINE_TEST_DPI, or 96 when it is unset; atoi
// gives 0 for text that is not a number.
UINT PrefixDpi() {
  const char* dpi = std::getenv("VORMALINE_TEST_DPI");
  return dpi ? UINT(std::atoi(dpi)) : 96;
}

HWND MainHandle() { return FindWindowW(kWindowClass, nullptr); }

// Sizes the buffer one past the length for the terminating null that GetWindowTextW writes, then
// trims it to the count actually copied, so the result holds no trailing null.
std::wstring WindowText(HWND window) {
  std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

// Records whether the window was on screen and the file existed when the
// shop page was asked for.
class WatchingLinks : public LinkOpener {
 public:
  explicit WatchingLinks(std::filesystem::path file) : file_(std::move(file)) {}
  // Called by the program for each address it opens. The three vectors grow together, so index i
  // of each describes the i-th call.
  void Open(const std::string& address) override {
    opened.push_back(address);
    HWND window = MainHandle();
    windowShown.push_back(window && IsWindowVisible(window));
    fileExisted.push_back(std::filesystem::exists(file_));
  }
  std::vector<std::string> opened;
  std::vector<bool> windowShown;
  std::vector<bool> fileExisted;

 private:
  std::filesystem::path file_;
};

// Records each warning and whether the window was still there to show it over.
class WatchingMessages : public MessageBoxService {
 public:
  // Same pattern as the links: entry i of titles, texts and windowThere all belong to the i-th
  // warning.
  void Warn(std::string_view title, std::string_view text) override {
    titles.emplace_back(title);
    texts.emplace_back(text);
    HWND window = MainHandle();
    windowThere.push_back(window && IsWindowVisible(window));
  }
  std::vector<std::string> titles;
  std::vector<std::string> texts;
  std::vector<bool> windowThere;
};

// Runs one real Program per test against a temporary settings folder. Each test must leave no main
// window behind, since FindWindowW would otherwise find a stale one.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(MainHandle()) << "a window of an earlier test is left"; }

  // Destroys the program first, then throws away the messages its destruction left, so the next
  // test starts with an empty queue.
  void TearDown() override {
    program_.reset();
    Drain();
  }

  // A settings file beside the program, as a portable copy keeps it.
  void Start() { StartAt(folder_.settings()); }

  // The links watcher is given the settings path so it can report whether the file existed when a
  // page was opened. Services is built from links_ and messages_ and handed to Program together
  // with pictures_, so all of them are made before program_.
  void StartAt(const std::filesystem::path& file) {
    path_ = file;
    links_ = std::make_unique<WatchingLinks>(file);
    services_ =
        std::make_unique<Services>(Services{fakes_.clock, fakes_.clipboard, *links_, messages_});
    program_ = std::make_unique<Program>(GetModuleHandleW(nullptr), *services_, pictures_,
                                         SettingsPlace{file, {}, true});
    ASSERT_TRUE(program_->Start());
    // Handles the messages Start left in the queue, so each test begins with the window settled.
    Pump();
  }

  MainWindow& window() { return program_->window(); }

  // Takes every waiting message through the program's loop step.
  void Pump() {
    MSG message;
    // Stops after 10000 messages, so a message that keeps reposting itself cannot hang the test.
    // WM_QUIT is recorded, not delivered, so quitCode_ holds the code a real loop would return.
    for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (message.message == WM_QUIT) {
        quitCode_ = int(message.wParam);
        continue;
      }
      // program_ may be reset during a test; then no window is passed to Deliver.
      Deliver(program_ ? &window() : nullptr, message);
    }
  }

  // Discards messages instead of delivering them, for use once program_ is gone; the code of a
  // WM_QUIT among them is still kept.
  void Drain() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) quitCode_ = int(message.wParam);
    }
  }

  // A key as the loop gets it: pre-handled, else translated and dispatched.
  void Key(HWND target, UINT key, bool shift = false) {
    // Shift is faked by editing this thread's keyboard state, so code that asks for the Shift
    // state while handling the key sees it. The saved state is put back at the end, so one test's
    // Shift cannot leak into the next.
    BYTE state[256];
    GetKeyboardState(state);
    BYTE changed[256];
    std::copy(std::begin(state), std::end(state), std::begin(changed));
    changed[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(changed);
    // Builds the lParam a real key press carries: a repeat count of 1 in the low word and the scan
    // code from bit 16 up.
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    MSG message{target, WM_KEYDOWN, key, LPARAM(1 | (scan << 16)), GetTickCount(), {}};
    // Goes through Deliver rather than SendMessageW, so the loop's pre-handling sees the key
    // before the control does.
    Deliver(&window(), message);
    Pump();
    SetKeyboardState(state);
  }

  // Reads the file on disk, not the window, so it shows only what was actually saved.
  std::string Stored(std::string_view key) const {
    return SettingsFile(path_).ReadItem(keys::kStateSection, key);
  }

  // Sets the control's wide text directly, bypassing MainWindow::SetText, as the user's typing
  // reaches the edit control.
  void Type(Box box, const wchar_t* text) {
    SendMessageW(window().Control(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  // Members are destroyed in reverse order, so program_, declared last, goes before the services,
  // fakes and clipboard it was given.
  test::TempFolder folder_;
  std::filesystem::path path_;
  fakes::FakeServices fakes_;
  std::unique_ptr<WatchingLinks> links_;
  WatchingMessages messages_;
  std::unique_ptr<Services> services_;
  // The picture clipboard is the real Windows one while the save dialog is a fake, so the picture
  // tests read the system clipboard itself.
  Win32Clipboard pictureClipboard_;
  fakes::FakeSaveDialog saveDialog_;
  PictureServices pictures_{pictureClipboard_, saveDialog_};
  std::unique_ptr<Program> program_;
  // Stays -1 until a WM_QUIT is seen, so a test can tell "no quit" from "quit with code 0".
  int quitCode_ = -1;
};

// ---- start-up ---------------------------------------------------------------

TEST_F(WindowTest, FirstStartRunsTheStartupHandlerBeforeShowingTheWindow) {
  Start();
  // The shop page, once, while the window was hidden and before the file was seeded.
  ASSERT_EQ(links_->opened.size(), 1u);
  EXPECT_EQ(links_->opened[0].rfind("http://", 0), 0u);
  EXPECT_FALSE(links_->windowShown[0]);
  EXPECT_FALSE(links_->fileExisted[0]);

  EXPECT_TRUE(IsWindowVisible(window().Handle()));
  EXPECT_EQ(WindowText(window().Handle()), L"Yarrox-ＶＯＲＭＡＬＩＮＥ V1.5 －Olvandry");
  // 2024年3月5日 8点7分
  EXPECT_EQ(window().Text(Box::Time),
            "2024\xC4\xEA"
            "3\xD4\xC2"
            "5\xC8\xD5 8\xB5\xE3"
            "7\xB7\xD6");
  // Text gives back the stored GBK bytes, while WindowText gives the wide characters the control
  // shows; both views must agree.
  EXPECT_EQ(WindowText(window().Control(Box::Time)), L"2024年3月5日 8点7分");
  // Nothing has been cleared yet, so each Restore button and LastState start hidden while the
  // Clear buttons and the other commands are shown.
  for (Button hidden :
       {Button::RestoreMotto, Button::RestoreRules, Button::RestoreVenue, Button::LastState}) {
    EXPECT_FALSE(IsWindowVisible(window().Control(hidden))) << NumberOf(hidden);
  }
  for (Button shown : {Button::ClearMotto, Button::ClearRules, Button::ClearVenue, Button::Preset,
                       Button::Refresh, Button::Compose, Button::Copy, Button::Visit}) {
    EXPECT_TRUE(IsWindowVisible(window().Control(shown))) << NumberOf(shown);
  }

  // The seeded settings file must match the fixture byte for byte.
  EXPECT_EQ(ReadBytes(path_), Fixture("seeded_settings.ini"));
  const MatchSheet seeded = test::SeededSheet();
  EXPECT_EQ(window().Text(Box::Motto), seeded.motto);
  EXPECT_EQ(window().Text(Box::FirstRoster), seeded.firstRoster);
  EXPECT_EQ(window().Text(Box::SecondRoster), seeded.secondRoster);

  // Typing goes on at the end of the first roster.
  HWND roster = window().Control(Box::FirstRoster);
  // The focus is in the first roster with an empty selection at its end, so EM_GETSEL's start and
  // end both equal the text length.
  EXPECT_EQ(GetFocus(), roster);
  DWORD start = 0, end = 0;
  SendMessageW(roster, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(start, DWORD(GetWindowTextLengthW(roster)));
  EXPECT_EQ(end, start);
  EXPECT_TRUE(messages_.titles.empty());
}

TEST_F(WindowTest, OutputBoxStartsWithTheUsageTextAtItsTop) {
  Start();
  const std::wstring usage = WindowText(window().Control(Box::Output));
  // The box opens with the usage text's frame, not with a blank line.
  EXPECT_EQ(usage.substr(0, 3), L"╭══");
  // The usage heading sits at wide character 74, so a change to the banner above it moves this
  // offset.
  EXPECT_EQ(usage.find(L"\r\n  使用说明：\r\n"), 74u);
  // The text must not end with a line break, which would leave an empty last line in the box.
  EXPECT_NE(usage.substr(usage.size() - 2), L"\r\n");
  EXPECT_EQ(SendMessageW(window().Control(Box::Output), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// ---- look ---------------------------------------------------------------------

TEST_F(WindowTest, CentredFixedFrameWithCaptionSystemMenuAndMinimizeBox) {
  Start();
  const LONG style = GetWindowLongW(window().Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  // With neither a maximize box nor a thick frame, the window keeps one size.
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  // Centred on the primary screen (Xvfb's 1280 × 800), each margin halved.
  RECT outer{};
  GetWindowRect(window().Handle(), &outer);
  // Integer halving: with an outer width of 590, the left edge is (1280 - 590) / 2 = 345.
  EXPECT_EQ(outer.left, (1280 - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (800 - (outer.bottom - outer.top)) / 2);
  // Both icon sizes are checked by the width of their bitmap. GetIconInfo hands out bitmaps the
  // caller owns, which is why they are deleted here.
  for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window().Handle(), WM_GETICON, kind, 0));
    ASSERT_TRUE(icon) << kind;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    // A monochrome icon has no colour bitmap, so its mask is measured instead; its width is the
    // icon's width.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, kind == ICON_BIG ? 32 : 16);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

// A control's place in the window's client area.
RECT PlaceOf(HWND control) {
  // Maps the screen rectangle into the parent's client coordinates; passing two points maps both
  // corners.
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

struct Place {
  // A control's x, y, width and height in client pixels.
  int x, y, width, height;
};

struct PlaceCase {
  const char* name;
  int id;
  // The same control's place at 96 DPI and at 144 DPI.
  Place at96;
  Place at144;
};

// The table's places (a group box's children at its place plus their own),
// and the same at 150 %: each edge scaled and rounded.
const PlaceCase kPlaces[] = {
    {"Motto", ControlId(Box::Motto), {32, 17, 194, 20}, {48, 26, 291, 30}},
    {"ClearMotto", ControlId(Button::ClearMotto), {228, 17, 32, 20}, {342, 26, 48, 30}},
    {"RestoreMotto", ControlId(Button::RestoreMotto), {228, 17, 32, 20}, {342, 26, 48, 30}},
    {"Time", ControlId(Box::Time), {32, 86, 160, 20}, {48, 129, 240, 30}},
    {"OrganizerLabel", kLabelIds + 6, {136, 107, 35, 24}, {204, 161, 53, 36}},
    {"VsBadge", kLabelIds + 8, {124, 143, 20, 20}, {186, 215, 30, 30}},
    {"FirstRoster", ControlId(Box::FirstRoster), {7, 169, 125, 125}, {11, 254, 187, 187}},
    {"SecondRoster", ControlId(Box::SecondRoster), {135, 169, 125, 125}, {203, 254, 187, 187}},
    {"Output", ControlId(Box::Output), {275, 15, 285, 256}, {413, 23, 427, 384}},
    {"Compose", ControlId(Button::Compose), {283, 273, 70, 20}, {425, 410, 105, 30}},
};

// Only 96 has its own values; any other dpi is checked against the 144 column. The client size
// scales too: 568 * 1.5 = 852 and 298 * 1.5 = 447.
void ExpectLayoutAt(HWND window, UINT dpi) {
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, dpi == 96 ? 568 : 852);
  EXPECT_EQ(client.bottom, dpi == 96 ? 298 : 447);
  for (const PlaceCase& c : kPlaces) {
    const Place& want = dpi == 96 ? c.at96 : c.at144;
    const RECT got = PlaceOf(GetDlgItem(window, c.id));
    EXPECT_EQ(got.left, want.x) << c.name;
    EXPECT_EQ(got.top, want.y) << c.name;
    EXPECT_EQ(got.right - got.left, want.width) << c.name;
    EXPECT_EQ(got.bottom - got.top, want.height) << c.name;
  }
}

// Every control's font draws Chinese and has the size the table gives, scaled.
void ExpectFontsAt(HWND window, UINT dpi) {
  const int scale = int(dpi);
  // Walks every id from the first box up to kGroupIds. Ids with no control are skipped, so gaps in
  // the numbering are allowed.
  for (int id = kBoxIds + 1; id <= kGroupIds; ++id) {
    HWND control = GetDlgItem(window, id);
    if (!control) continue;
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font) << id;
    LOGFONTW logical{};
    GetObjectW(font, sizeof logical, &logical);
    // Only the VS badge (kLabelIds + 8) is bold and larger, 16 pixels at 96 DPI against 12 for the
    // rest.
    const bool badge = id == kLabelIds + 8;
    const int pixels = badge ? 16 : 12;
    // A negative height asks for character height in pixels: 12 at 96 DPI, and MulDiv(12, 144, 96)
    // = 18 at 144.
    EXPECT_EQ(logical.lfHeight, -MulDiv(pixels, scale, 96)) << id;
    EXPECT_EQ(logical.lfWeight, badge ? FW_BOLD : FW_NORMAL) << id;

    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    const wchar_t sample[] = L"赛事说明宗旨家族清空默认开始排表";
    WORD glyphs[16];
    // GGI_MARK_NONEXISTING_GLYPHS turns a missing glyph into 0xFFFF, so each of the 16 characters
    // must have a real glyph in the chosen font.
    ASSERT_EQ(GetGlyphIndicesW(dc, sample, 16, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 16u);
    for (WORD glyph : glyphs) EXPECT_NE(glyph, 0xFFFF) << "a box for Chinese in control " << id;
    if (badge) {
      // "VS" fits inside the badge's line, whatever stands in for 宋体.
      SIZE size{};
      GetTextExtentPoint32W(dc, L"VS", 2, &size);
      RECT inside{};
      GetClientRect(control, &inside);
      EXPECT_LE(size.cx, inside.right);
    }
    // The old font goes back into the DC before it is released.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
  }
}

TEST_F(WindowTest, PlacesSizesAndFontsAtThePrefixDpi) {
  Start();
  // The window starts at the run's DPI, and that DPI picks which column of the table applies.
  ASSERT_EQ(window().Dpi(), PrefixDpi());
  ExpectLayoutAt(window().Handle(), PrefixDpi());
  ExpectFontsAt(window().Handle(), PrefixDpi());
}

// Moved to a monitor of the other scale, the window lays itself out again
// from the table, and comes back.
TEST_F(WindowTest, DpiChangeRescalesPlacesSizesAndFonts) {
  Start();
  const UINT first = PrefixDpi();
  const UINT other = first == 96 ? 144 : 96;
  // Goes to the other DPI and back, so the second pass checks that the layout returns to its first
  // values.
  for (UINT dpi : {other, first}) {
    // This rectangle differs from the centred one, so finding the window at 40, 30 afterwards
    // shows it took the suggested place.
    RECT suggested{40, 30, 40 + 900, 30 + 500};
    SendMessageW(window().Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window().Dpi(), dpi);
    RECT outer{};
    GetWindowRect(window().Handle(), &outer);
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 30);
    ExpectLayoutAt(window().Handle(), dpi);
    ExpectFontsAt(window().Handle(), dpi);
  }
}

struct ColourCase {
  const char* name;
  int id;
  COLORREF text;
  COLORREF background;  // CLR_INVALID: the system's face colour
};

const ColourCase kColours[] = {
    {"Motto", ControlId(Box::Motto), RGB(63, 61, 69), RGB(255, 255, 255)},
    {"Time", ControlId(Box::Time), RGB(128, 128, 255), RGB(255, 255, 255)},
    {"Password", ControlId(Box::Password), RGB(0, 0, 255), RGB(255, 255, 255)},
    {"FirstClan", ControlId(Box::FirstClan), RGB(0, 0, 128), RGB(230, 230, 255)},
    {"SecondClan", ControlId(Box::SecondClan), RGB(128, 0, 0), RGB(255, 230, 255)},
    {"FirstRoster", ControlId(Box::FirstRoster), RGB(0, 0, 128), RGB(255, 255, 255)},
    {"SecondRoster", ControlId(Box::SecondRoster), RGB(128, 0, 0), RGB(255, 255, 255)},
    {"Output", ControlId(Box::Output), RGB(0, 0, 128), RGB(255, 255, 255)},
    {"Label", kLabelIds + 1, RGB(0, 0, 0), CLR_INVALID},
    {"VsBadge", kLabelIds + 8, RGB(236, 236, 236), RGB(255, 0, 0)},
};

// What the window answers a control's WM_CTLCOLOR* with: text and background
// colour in the control's DC, and the brush it fills the rest with.
TEST_F(WindowTest, ControlsTakeTheirColoursFromTheWindow) {
  Start();
  HDC dc = CreateCompatibleDC(nullptr);
  for (const ColourCase& c : kColours) {
    HWND control = GetDlgItem(window().Handle(), c.id);
    ASSERT_TRUE(control) << c.name;
    // Ids below kLabelIds are edit boxes and get WM_CTLCOLOREDIT; labels get WM_CTLCOLORSTATIC, as
    // the parent would receive them.
    const UINT message = c.id < kLabelIds ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(window().Handle(), message, WPARAM(dc), LPARAM(control)));
    ASSERT_TRUE(brush) << c.name;
    // CLR_INVALID in the table stands for the button face colour. It is read at run time because
    // the system decides it.
    const COLORREF background =
        c.background == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : c.background;
    EXPECT_EQ(GetTextColor(dc), c.text) << c.name;
    EXPECT_EQ(GetBkColor(dc), background) << c.name;
    // OPAQUE fills behind the text with the background colour, and the brush must carry the same
    // colour so the text cells and the rest of the control match.
    EXPECT_EQ(GetBkMode(dc), OPAQUE) << c.name;
    LOGBRUSH fill{};
    // For a brush, GetObjectW fills a LOGBRUSH, whose lbColor is the solid fill colour.
    GetObjectW(brush, sizeof fill, &fill);
    EXPECT_EQ(fill.lbColor, background) << c.name;
  }
  DeleteDC(dc);
}

// The window draws the group boxes: captions in blue over the first and the
// third box, nothing blue where the second, captionless, box begins.
TEST_F(WindowTest, GroupBoxCaptionsAreDrawnInTheirColour) {
  Start();
  RECT client{};
  GetClientRect(window().Handle(), &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bitmap);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // WM_PRINTCLIENT paints the client area into the memory DC, so the pixels do not depend on what
  // is on screen.
  SendMessageW(window().Handle(), WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
  // Finishes GDI's pending drawing before the DIB's bits are read directly.
  GdiFlush();
  const auto* pixels = static_cast<const DWORD*>(bits);
  const int dpi = int(window().Dpi());
  // Blue ink (antialiased edges included) in a strip of the client area.
  auto blueIn = [&](int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = MulDiv(y0, dpi, 96); y < MulDiv(y1, dpi, 96); ++y) {
      for (int x = MulDiv(x0, dpi, 96); x < MulDiv(x1, dpi, 96); ++x) {
        // Read as a DWORD, a 32-bit DIB pixel has blue in the low byte and red in bits 16 to 23.
        const DWORD p = pixels[y * client.right + x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Counts as blue when the blue channel is strong and red and green are low; the loose
        // thresholds also take in antialiased edge pixels.
        if (b > 160 && r < 100 && g < 100) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(blueIn(3, 0, 265, 17), 10) << "赛事说明";
  EXPECT_GT(blueIn(270, 0, 565, 15), 10) << "对阵列表";
  // Exactly zero: any caption drawn where the captionless box begins would add blue pixels here.
  EXPECT_EQ(blueIn(3, 128, 265, 143), 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(WindowTest, EditBoxesAsTheTableGivesThem) {
  Start();
  for (int number = 1; number <= kBoxCount; ++number) {
    // Box numbers run from 1 to kBoxCount, each converting to its Box by value.
    const auto box = static_cast<Box>(number);
    HWND edit = window().Control(box);
    const LONG style = GetWindowLongW(edit, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(edit, GWL_EXSTYLE);
    const bool multi = box == Box::FirstRoster || box == Box::SecondRoster || box == Box::Output;
    EXPECT_EQ(bool(style & ES_MULTILINE), multi) << number;
    EXPECT_EQ(bool(style & WS_VSCROLL), multi) << number;
    // Multi-line boxes wrap at their width; single-line ones scroll sideways.
    EXPECT_EQ(bool(style & ES_AUTOHSCROLL), !multi) << number;
    // The sunken edge; a single-line box draws its thin line itself.
    EXPECT_EQ(bool(exStyle & WS_EX_CLIENTEDGE), multi) << number;
    EXPECT_FALSE(style & (ES_READONLY | ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE)) << number;
    // Boxes numbered from Time to SecondClan inclusive are centred, which relies on those boxes
    // having consecutive numbers.
    const bool centred = number >= NumberOf(Box::Time) && number <= NumberOf(Box::SecondClan);
    EXPECT_EQ((style & ES_CENTER) == ES_CENTER, centred) << number;
    // The limit must be raised this far so that long texts are not cut, as LongTextsAreNotCut
    // checks.
    EXPECT_GE(DWORD(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu) << number;
  }
}

struct PointerCase {
  Button button;
  LPCWSTR pointer;  // nullptr: the usual one, left to the system
};

TEST_F(WindowTest, ButtonsShowTheirMousePointers) {
  Start();
  const PointerCase cases[] = {
      {Button::RestoreMotto, IDC_HAND}, {Button::Preset, IDC_HAND},
      {Button::Compose, IDC_HAND},      {Button::Visit, IDC_HAND},
      {Button::ClearMotto, IDC_CROSS},  {Button::ClearVenue, IDC_CROSS},
      {Button::Refresh, IDC_CROSS},     {Button::LastState, nullptr},
  };
  for (const PointerCase& c : cases) {
    // Resets the cursor to the arrow before each case, so a pointer left by the previous button
    // cannot pass for this one's.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const LRESULT handled =
        SendMessageW(window().Handle(), WM_SETCURSOR, WPARAM(window().Control(c.button)),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A non-zero answer to WM_SETCURSOR means the window set the pointer itself; zero leaves it to
    // default handling, as for LastState.
    EXPECT_EQ(handled != 0, c.pointer != nullptr) << NumberOf(c.button);
    if (c.pointer) {
      EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.pointer)) << NumberOf(c.button);
    }
  }
}

// ---- texts ----------------------------------------------------------------------

TEST_F(WindowTest, BoxesGiveBackTheBytesTheyWereGiven) {
  Start();
  // A2E3 (€ of an earlier build), 0xFF (no character), a four-byte code.
  const std::string kept = "a\xA2\xE3 \xFF\x95\x32\x82\x36\r\nb";
  window().SetText(Box::FirstRoster, kept);
  EXPECT_EQ(window().Text(Box::FirstRoster), kept);
  // U+FFFD is shown for the 0xFF byte the codec cannot read, while the stored text still holds the
  // byte itself.
  EXPECT_EQ(WindowText(window().Control(Box::FirstRoster)), L"a€ \uFFFD\U00020000\r\nb");
  // The line typed over is written afresh; the other keeps its bytes.
  Type(Box::FirstRoster, L"a€ \uFFFD\U00020000\r\nc€");
  // The untouched first line keeps A2E3 and 0xFF, while the € on the retyped line is written as
  // 0x80.
  EXPECT_EQ(window().Text(Box::FirstRoster), "a\xA2\xE3 \xFF\x95\x32\x82\x36\r\nc\x80");

  Type(Box::Password, L"密码 in clear");
  EXPECT_EQ(window().Text(Box::Password), "\xC3\xDC\xC2\xEB in clear");
}

TEST_F(WindowTest, LongTextsAreNotCut) {
  Start();
  std::string roster;
  // Each line is at least 7 bytes, so 10000 of them pass 65536 bytes.
  for (int i = 0; i < 10000; ++i) roster += "\xB3\xC9\xD4\xB1" + std::to_string(i) + "\r\n";
  ASSERT_GT(roster.size(), 65536u);
  window().SetText(Box::FirstRoster, roster);
  EXPECT_EQ(window().Text(Box::FirstRoster), roster);
  const std::string line(40000, 'x');
  window().SetText(Box::Motto, line);
  EXPECT_EQ(window().Text(Box::Motto), line);
  // Append adds to the usage text already in the output box, so only the tail is compared.
  window().Append(Box::Output, roster);
  const std::string output = window().Text(Box::Output);
  EXPECT_EQ(output.substr(output.size() - roster.size()), roster);
}

TEST_F(WindowTest, SetTextClearsUndoAndAppendCannotBeUndone) {
  Start();
  Type(Box::FirstRoster, L"typed");
  window().SetText(Box::FirstRoster, "a\r\n");
  EXPECT_FALSE(SendMessageW(window().Control(Box::FirstRoster), EM_CANUNDO, 0, 0));
  window().Append(Box::FirstRoster, "b\r\n");
  EXPECT_FALSE(SendMessageW(window().Control(Box::FirstRoster), EM_CANUNDO, 0, 0));
  EXPECT_EQ(window().Text(Box::FirstRoster), "a\r\nb\r\n");
  // Appending leaves the caret behind the text; nothing appends to a single line.
  DWORD start = 0, end = 0;
  SendMessageW(window().Control(Box::FirstRoster), EM_GETSEL, WPARAM(&start), LPARAM(&end));
  // 6 is the length of "a\r\nb\r\n": the caret sits after the appended text.
  EXPECT_EQ(start, 6u);
  window().SetText(Box::Motto, "m");
  window().Append(Box::Motto, "more");
  EXPECT_EQ(window().Text(Box::Motto), "m");
}

// ---- commands -----------------------------------------------------------------

enum class Way { kClick, kCommand };

// BM_CLICK goes through the button control, while WM_COMMAND with BN_CLICKED reaches the window
// directly; both paths must run the same command.
void Press(MainWindow& window, Button button, Way way) {
  HWND control = window.Control(button);
  if (way == Way::kClick) {
    SendMessageW(control, BM_CLICK, 0, 0);
  } else {
    SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(ControlId(button), BN_CLICKED),
                 LPARAM(control));
  }
}

class Clicks : public WindowTest, public ::testing::WithParamInterface<Way> {};

TEST_P(Clicks, ButtonsRunTheirCommands) {
  Start();
  Press(window(), Button::Compose, GetParam());
  // Compose on the seeded settings must produce the fixture sheet exactly.
  EXPECT_EQ(window().Text(Box::Output), Fixture("seeded_sheet.txt"));

  // Clearing swaps the Clear button for its Restore button; Restore brings back the seed motto and
  // shows Clear again.
  Press(window(), Button::ClearMotto, GetParam());
  EXPECT_EQ(window().Text(Box::Motto), "");
  EXPECT_FALSE(IsWindowVisible(window().Control(Button::ClearMotto)));
  EXPECT_TRUE(IsWindowVisible(window().Control(Button::RestoreMotto)));
  Press(window(), Button::RestoreMotto, GetParam());
  EXPECT_EQ(window().Text(Box::Motto), keys::kSeedMotto);
  EXPECT_TRUE(IsWindowVisible(window().Control(Button::ClearMotto)));

  Press(window(), Button::Copy, GetParam());
  // Copy puts the output text on the fake clipboard exactly once.
  EXPECT_EQ(fakes_.clipboard.texts, std::vector<std::string>{Fixture("seeded_sheet.txt")});
  Press(window(), Button::Visit, GetParam());
  // This is the second address, because the first was opened during start-up.
  ASSERT_EQ(links_->opened.size(), 2u);
  EXPECT_EQ(links_->opened[1], "www.vormaline.example");
}

INSTANTIATE_TEST_SUITE_P(Win32, Clicks, ::testing::Values(Way::kClick, Way::kCommand),
                         [](const ::testing::TestParamInfo<Way>& info) {
                           return info.param == Way::kClick ? "BmClick" : "WmCommand";
                         });

// A clicked button that hides itself passes the focus to the first roster.
TEST_F(WindowTest, AHiddenButtonDoesNotKeepTheFocus) {
  Start();
  // The button holds the focus before the click, so the check below shows where the focus goes
  // once the button hides itself.
  SetFocus(window().Control(Button::Preset));
  Press(window(), Button::Preset, Way::kClick);
  EXPECT_FALSE(IsWindowVisible(window().Control(Button::Preset)));
  EXPECT_EQ(GetFocus(), window().Control(Box::FirstRoster));
}

// ---- keys -----------------------------------------------------------------------

struct TabCase {
  const char* name;
  int from;  // control id
  bool shift;
  Box to;
};

class TabKeys : public WindowTest, public ::testing::WithParamInterface<TabCase> {};

// Forward Tab from outside the rosters goes to the first roster, Shift+Tab from the output box to
// the second, and between the rosters either direction swaps them. The texts are compared to show
// that no roster received the tab as a character.
TEST_P(TabKeys, MoveOnlyBetweenTheRosters) {
  const TabCase& c = GetParam();
  Start();
  const std::string first = window().Text(Box::FirstRoster);
  const std::string second = window().Text(Box::SecondRoster);
  HWND from = GetDlgItem(window().Handle(), c.from);
  SetFocus(from);
  ASSERT_EQ(GetFocus(), from);
  Key(from, VK_TAB, c.shift);
  EXPECT_EQ(GetFocus(), window().Control(c.to));
  // No tab character typed anywhere.
  EXPECT_EQ(window().Text(Box::FirstRoster), first);
  EXPECT_EQ(window().Text(Box::SecondRoster), second);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, TabKeys,
    ::testing::Values(
        TabCase{"FirstToSecond", ControlId(Box::FirstRoster), false, Box::SecondRoster},
        TabCase{"SecondToFirst", ControlId(Box::SecondRoster), false, Box::FirstRoster},
        TabCase{"BackFromFirst", ControlId(Box::FirstRoster), true, Box::SecondRoster},
        TabCase{"BackFromSecond", ControlId(Box::SecondRoster), true, Box::FirstRoster},
        TabCase{"OutsideForward", ControlId(Box::Motto), false, Box::FirstRoster},
        TabCase{"OutsideBackward", ControlId(Box::Output), true, Box::SecondRoster},
        TabCase{"FromAButton", ControlId(Button::Compose), false, Box::FirstRoster}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return info.param.name; });

// Enter outside the multi-line boxes changes nothing and moves no focus.
TEST_F(WindowTest, EnterDoesNothingOutsideTheMultiLineBoxes) {
  Start();
  // Covers three single-line boxes and a button: Enter goes in as a key, then as a bare WM_CHAR
  // carriage return.
  for (int id : {ControlId(Box::Motto), ControlId(Box::Time), ControlId(Box::SecondClan),
                 ControlId(Button::Compose)}) {
    HWND control = GetDlgItem(window().Handle(), id);
    SetFocus(control);
    const std::string output = window().Text(Box::Output);
    const std::wstring text = WindowText(control);
    Key(control, VK_RETURN);
    EXPECT_EQ(GetFocus(), control) << id;
    EXPECT_EQ(WindowText(control), text) << id;
    EXPECT_EQ(window().Text(Box::Output), output) << id;
    // The character alone, as another program may send it.
    MSG character{control, WM_CHAR, L'\r', 1, 0, {}};
    // True means pre-handling swallows the character, so the control never receives it.
    EXPECT_TRUE(window().PreTranslate(character)) << id;
  }
}

TEST_F(WindowTest, EnterInARosterStartsANewLine) {
  Start();
  window().SetText(Box::FirstRoster, "a");
  HWND roster = window().Control(Box::FirstRoster);
  SetFocus(roster);
  // Puts the caret after the "a", so the new line starts at the end of the text.
  SendMessageW(roster, EM_SETSEL, 1, 1);
  Key(roster, VK_RETURN);
  EXPECT_EQ(window().Text(Box::FirstRoster), "a\r\n");
  EXPECT_EQ(GetFocus(), roster);
}

// ---- focus ----------------------------------------------------------------------

TEST_F(WindowTest, FocusComesBackWhereItWasOnReactivation) {
  Start();
  HWND second = window().Control(Box::SecondRoster);
  SetFocus(second);
  // A second top-level window to take activation away from the main one.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(other);
  SetActiveWindow(other);
  Pump();
  EXPECT_NE(GetFocus(), second);
  SetActiveWindow(window().Handle());
  Pump();
  // On reactivation the focus returns to the second roster, not to the first roster the window
  // starts with.
  EXPECT_EQ(GetFocus(), second);
  DestroyWindow(other);
}

// ---- close and end of session -------------------------------------------------

enum class Closing { kCloseBox, kEscapeInARoster, kEscapeInALine };

class Closes : public WindowTest, public ::testing::WithParamInterface<Closing> {
 protected:
  // Closes in three ways: the system menu's close, and Escape with the focus in a multi-line
  // roster or in a single-line box, each key delivered as the loop would.
  void CloseWindow() {
    switch (GetParam()) {
      case Closing::kCloseBox:
        SendMessageW(window().Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Closing::kEscapeInARoster:
        SetFocus(window().Control(Box::SecondRoster));
        Key(window().Control(Box::SecondRoster), VK_ESCAPE);
        break;
      case Closing::kEscapeInALine:
        SetFocus(window().Control(Box::Motto));
        Key(window().Control(Box::Motto), VK_ESCAPE);
        break;
    }
    // Handles the messages the close left, the quit among them.
    Pump();
  }
};

TEST_P(Closes, SaveWhatWasTypedAndEndTheRunWithZero) {
  Start();
  Type(Box::Motto, L"宗旨 typed");
  Type(Box::FirstRoster, L"甲\r\n\r\nb");  // an empty member, no final CR LF
  CloseWindow();
  EXPECT_FALSE(MainHandle());
  // Every way of closing ends with exit code 0.
  EXPECT_EQ(quitCode_, 0);
  EXPECT_EQ(Stored(keys::kMotto), "\xD7\xDA\xD6\xBC typed");
  // Members are stored joined with |: the empty member stays as an empty field, and the last
  // member ends with | even though no line break followed it.
  EXPECT_EQ(Stored(keys::kFirstRoster), "\xBC\xD7||b|");
  EXPECT_TRUE(messages_.titles.empty());
}

INSTANTIATE_TEST_SUITE_P(Win32, Closes,
                         ::testing::Values(Closing::kCloseBox, Closing::kEscapeInARoster,
                                           Closing::kEscapeInALine),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                           switch (info.param) {
                             case Closing::kCloseBox:
                               return "CloseBox";
                             case Closing::kEscapeInARoster:
                               return "EscapeInARoster";
                             case Closing::kEscapeInALine:
                               return "EscapeInALine";
                           }
                           // Not reached for the three values; the lambda still needs a return on
                           // every path.
                           return "";
                         });

// `text` with `inserted` after the last `mark`.
std::string InsertAfter(const std::string& text, const std::string& mark,
                        const std::string& inserted) {
  // rfind finds the last occurrence. A missing mark appends text that cannot match, so the
  // comparison fails instead of passing quietly.
  const std::size_t at = text.rfind(mark);
  if (at == std::string::npos) return text + "<no mark>";
  // InsertAfter("ab=c", "=", "x") gives "ab=xc".
  return text.substr(0, at + mark.size()) + inserted + text.substr(at + mark.size());
}

// The first close adds the end mark of each roster's last member; from then
// on a run read and closed untouched leaves the file byte for byte, with the
// bytes the codec reads but would not write so (A2E3, 0xFF, an earlier
// four-byte form) kept where they were.
TEST_F(WindowTest, AFileClosedUntouchedStaysByteForByte) {
  Start();
  window().Close();
  Pump();
  std::string marked = Fixture("seeded_settings.ini");
  const std::string firstEnd = "\xBF\xB4\r\n";   // 看, the first roster's last character
  const std::string secondEnd = "\xC5\xB6\r\n";  // 哦, the second's
  // Only the character's two bytes are searched, without its CR LF, so the | lands right after the
  // character.
  marked = InsertAfter(marked, firstEnd.substr(0, 2), "|");
  marked = InsertAfter(marked, secondEnd.substr(0, 2), "|");
  EXPECT_EQ(ReadBytes(path_), marked);

  std::string odd = marked;
  const std::string motto = "\xD7\xDA\xD6\xBC=";  // 宗旨=, in the state section
  // The odd bytes go right after the motto's key, at the start of its value.
  odd = InsertAfter(odd, motto, "\x80\xA2\xE3\xFF\x84\x31\x82\x36");
  test::WriteBytes(path_, odd);
  // A second run on the same file: the old program is destroyed and its messages drained before
  // the new one starts.
  program_.reset();
  Drain();
  Start();
  window().Close();
  Pump();
  // Equal byte for byte: closing untouched must rewrite none of the odd bytes.
  EXPECT_EQ(ReadBytes(path_), odd);
}

// The real loop: a close ends Run() with exit code 0.
TEST_F(WindowTest, TheMessageLoopEndsWithZeroAfterAClose) {
  Start();
  // Posted, not sent, so the close is handled inside Run's own loop.
  PostMessageW(window().Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program_->Run(), 0);
  EXPECT_FALSE(MainHandle());
}

// A save that fails is shown while the window still exists, once.
TEST_F(WindowTest, AFailedSaveIsShownOverTheWindow) {
  // The folder "gone" does not exist, so saving the settings fails.
  StartAt(folder_.path() / "gone" / "settings.ini");
  window().Close();
  // Closed twice; the warning must still be shown only once.
  window().Close();
  Pump();
  ASSERT_EQ(messages_.titles.size(), 1u);
  EXPECT_TRUE(messages_.windowThere[0]);
  EXPECT_FALSE(MainHandle());
}

struct SessionCase {
  const char* name;
  bool ending;   // WM_ENDSESSION's wParam
  bool failing;  // the file cannot be written
  // Whether the typed motto must be on disk afterwards.
  bool saved;
};

class SessionEnd : public WindowTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionEnd, SavesWithoutABoxWhenTheSessionEnds) {
  const SessionCase& c = GetParam();
  if (c.failing) {
    StartAt(folder_.path() / "gone" / "settings.ini");
  } else {
    Start();
  }
  Type(Box::Motto, L"session");
  // Asking only consents; it saves nothing.
  EXPECT_EQ(SendMessageW(window().Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  if (!c.failing) {
    EXPECT_EQ(Stored(keys::kMotto), keys::kSeedMotto);
  }
  // With wParam TRUE the session really ends and the typed motto is saved; with FALSE the end was
  // cancelled and nothing is written.
  SendMessageW(window().Handle(), WM_ENDSESSION, c.ending, 0);
  if (!c.failing) {
    EXPECT_EQ(Stored(keys::kMotto), c.saved ? "session" : keys::kSeedMotto);
  }
  EXPECT_TRUE(messages_.titles.empty());
  // No warning box and no destroyed window, even when the save fails.
  EXPECT_TRUE(MainHandle());
}

INSTANTIATE_TEST_SUITE_P(Win32, SessionEnd,
                         ::testing::Values(SessionCase{"Ends", true, false, true},
                                           SessionCase{"Cancelled", false, false, false},
                                           SessionCase{"EndsAndSaveFails", true, true, false}),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                           return info.param.name;
                         });

// ---- the output box's menu and its pictures ------------------------------------

// The entries of a menu: caption ("-" for a separator) and whether enabled.
std::vector<std::pair<std::wstring, bool>> Entries(HMENU menu) {
  std::vector<std::pair<std::wstring, bool>> entries;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Reads item i's flags by position; a separator keeps the "-" caption and counts as disabled.
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    wchar_t caption[64] = L"-";
    // A caption longer than 63 characters is cut at the buffer's end.
    if (!(state & MF_SEPARATOR)) GetMenuStringW(menu, UINT(i), caption, 64, MF_BYPOSITION);
    entries.emplace_back(caption, !(state & (MF_GRAYED | MF_SEPARATOR)));
  }
  return entries;
}

void RunEntry(MainWindow& window, MenuCommand command) {
  // A menu command arrives as WM_COMMAND with notification 0 and no control handle.
  SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(ControlId(command), 0), 0);
}

void EmptyTheClipboard() {
  // Opening with no owner and emptying removes every format, so there is nothing to paste
  // afterwards.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// Which entry is enabled when: OutputMenuStates below.
TEST_F(WindowTest, OutputMenuHasTheEditEntriesThenThePictureEntries) {
  Start();
  HMENU menu = window().OutputMenu();
  std::vector<std::wstring> captions;
  for (const auto& entry : Entries(menu)) captions.push_back(entry.first);
  // The test destroys each menu it asks for.
  DestroyMenu(menu);
  const std::vector<std::wstring> expected = {
      L"撤销(&U)", L"-",        L"剪切(&T)", L"复制(&C)",       L"粘贴(&P)",       L"删除(&D)",
      L"-",        L"全选(&A)", L"-",        L"复制为图片(&I)", L"保存为图片(&S)…"};
  EXPECT_EQ(captions, expected);
}

// Which entries are enabled, in the menu's order: undo, cut, copy, paste,
// delete, select all, copy as picture, save as picture ('+' enabled).
struct MenuCase {
  const char* name;
  const char* text;
  int selectionStart;
  int selectionEnd;
  bool readOnly;
  bool typed;        // a character typed, so that there is something to undo
  bool textToPaste;  // text on the clipboard
  const char* enabled;
};

TEST_F(WindowTest, OutputMenuEnablesEntriesAsTheEditControlDoes) {
  // enabled has one character for each entry that is not a separator, eight in all. An end of -1
  // asks EM_SETSEL to select to the end of the text.
  const MenuCase cases[] = {{"Selection", "abc", 0, 2, false, false, true, "-+++++++"},
                            {"NoSelection", "abc", 1, 1, false, false, true, "---+-+++"},
                            {"NothingToPaste", "abc", 1, 1, false, false, false, "-----+++"},
                            {"AllSelected", "abc", 0, -1, false, false, false, "-++-+-++"},
                            {"Typed", "abc", 0, 0, false, true, false, "+----+++"},
                            {"ReadOnly", "abc", 0, 2, true, true, true, "--+--+++"},
                            {"Empty", "", 0, 0, false, false, true, "---+----"}};
  Start();
  HWND box = window().Control(Box::Output);
  for (const MenuCase& c : cases) {
    window().SetText(Box::Output, c.text);
    // Read-only is lifted first so the typed y can reach the box and leave something to undo, then
    // set as the case asks.
    SendMessageW(box, EM_SETREADONLY, FALSE, 0);
    if (c.typed) SendMessageW(box, WM_CHAR, L'y', 1);
    SendMessageW(box, EM_SETREADONLY, c.readOnly, 0);
    SendMessageW(box, EM_SETSEL, WPARAM(c.selectionStart), LPARAM(c.selectionEnd));
    if (c.textToPaste) {
      // The real clipboard's PutText leaves text to paste; EmptyTheClipboard leaves none.
      pictureClipboard_.PutText("x");
    } else {
      EmptyTheClipboard();
    }
    HMENU menu = window().OutputMenu();
    std::string enabled;
    for (const auto& [caption, on] : Entries(menu)) {
      // Separators are skipped so the string lines up with the case's eight characters.
      if (caption != L"-") enabled += on ? '+' : '-';
    }
    DestroyMenu(menu);
    EXPECT_EQ(enabled, c.enabled) << c.name;
  }
}

TEST_F(WindowTest, EditEntriesWorkOnTheOutputBox) {
  Start();
  window().SetText(Box::Output, "\xBC\xD7 1:0");  // 甲 1:0
  // Select all and copy put the wide text on the clipboard; Delete then empties the box, and Undo
  // brings the text back.
  RunEntry(window(), MenuCommand::SelectAll);
  RunEntry(window(), MenuCommand::Copy);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const std::wstring copied = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, L"甲 1:0");
  RunEntry(window(), MenuCommand::Delete);
  EXPECT_EQ(window().Text(Box::Output), "");
  RunEntry(window(), MenuCommand::Undo);
  EXPECT_EQ(window().Text(Box::Output), "\xBC\xD7 1:0");
  // Selects characters 2 to 5, the "1:0", so a cut and two pastes leave the first three characters
  // followed by 1:01:0.
  SendMessageW(window().Control(Box::Output), EM_SETSEL, 2, 5);
  RunEntry(window(), MenuCommand::Cut);
  RunEntry(window(), MenuCommand::Paste);
  RunEntry(window(), MenuCommand::Paste);
  EXPECT_EQ(window().Text(Box::Output), "\xBC\xD7 1:01:0");
}

// The right button and the menu key both pop up this menu, not the edit
// control's own: read from the open menu, then closed.
TEST_F(WindowTest, TheBoxPopsUpThisMenu) {
  Start();
  window().SetText(Box::Output, Fixture("seeded_sheet.txt"));
  HWND box = window().Control(Box::Output);
  // Static because the timer callback is a lambda without captures, which can reach only static
  // storage.
  static int shownEntries;
  static RECT shownAt;
  // An lParam of -1 means the menu key, with no mouse position; the other value is a right click
  // at 400, 300 in screen coordinates.
  for (LPARAM place : {LPARAM(-1), MAKELPARAM(400, 300)}) {
    shownEntries = -1;
    // WM_CONTEXTMENU blocks inside the menu's own loop. This thread timer fires there, reads the
    // open popup (window class #32768) and ends the menu, so SendMessageW returns.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND popup = FindWindowW(L"#32768", nullptr);
      if (!popup || !IsWindowVisible(popup)) return;
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
      shownEntries = GetMenuItemCount(menu);
      GetWindowRect(popup, &shownAt);
      EndMenu();
    });
    SendMessageW(box, WM_CONTEXTMENU, WPARAM(box), place);
    KillTimer(nullptr, timer);
    Pump();
    // 11 entries, separators included, as in OutputMenu.
    EXPECT_EQ(shownEntries, 11) << place;
    if (place == -1) {
      // At the caret, at the start of the box's text.
      RECT inside;
      GetWindowRect(box, &inside);
      EXPECT_TRUE(PtInRect(&inside, POINT{shownAt.left, shownAt.top})) << shownAt.left;
    } else {
      EXPECT_EQ(shownAt.left, 400);
      EXPECT_EQ(shownAt.top, 300);
    }
  }
  // The focus stays with the output box after the menu closes.
  EXPECT_EQ(GetFocus(), box);
}

std::string ClipboardData(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (!data) return {};
  const auto* bytes = static_cast<const char*>(GlobalLock(data));
  // GlobalSize may be larger than the data written, so callers compare only prefixes.
  std::string copy(bytes, GlobalSize(data));
  GlobalUnlock(data);
  return copy;
}

TEST_F(WindowTest, CopyAsPicturePutsABitmapAndAPng) {
  Start();
  window().SetText(Box::Output, Fixture("seeded_sheet.txt"));
  // A score typed into the sheet is drawn with it.
  HWND box = window().Control(Box::Output);
  SendMessageW(box, EM_SETSEL, 0, 0);
  // The score goes in through the edit control, so the picture must come from the box's current
  // text, not from what SetText gave it.
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"3:2"));
  const SheetPicture expected =
      DrawSheetPicture(window().Text(Box::Output), double(PrefixDpi()) / 96);
  ASSERT_FALSE(expected.Empty());
  RunEntry(window(), MenuCommand::CopyPicture);

  ASSERT_TRUE(OpenClipboard(nullptr));
  const std::string dib = ClipboardData(CF_DIB);
  // The PNG format is registered by name, and the same name yields the same id in every process.
  const std::string png = ClipboardData(RegisterClipboardFormatW(L"PNG"));
  CloseClipboard();
  ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biWidth, expected.Width());
  // A top-down bitmap has a negative height, so only the size is compared.
  EXPECT_EQ(std::abs(header.biHeight), expected.Height());
  EXPECT_EQ(header.biBitCount, 32);
  // At least the header plus four bytes for each pixel.
  EXPECT_GE(dib.size(), sizeof header + std::size_t(expected.Width()) * expected.Height() * 4);
  const test::DecodedPicture read = test::DecodePng(png);
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.width, expected.Width());
  ASSERT_EQ(read.height, expected.Height());
  EXPECT_TRUE(std::equal(read.pixels.begin(), read.pixels.end(), expected.Pixels()));
  EXPECT_TRUE(messages_.titles.empty());
}

TEST_F(WindowTest, SaveAsPictureProposesANameAndRemembersTheFolder) {
  Start();
  window().SetText(Box::Output, Fixture("seeded_sheet.txt"));
  const std::filesystem::path name = L"对阵表-20240305-0807.png";  // the fake clock's time
  const std::filesystem::path first = folder_.path() / L"a.png";
  saveDialog_.answer = first;
  RunEntry(window(), MenuCommand::SavePicture);
  ASSERT_EQ(saveDialog_.asked.size(), 1u);
  // The first proposal is in the pictures folder, with a name taken from the fake clock's time.
  EXPECT_EQ(saveDialog_.asked[0], PicturesFolder() / name);
  const SheetPicture expected =
      DrawSheetPicture(Fixture("seeded_sheet.txt"), double(PrefixDpi()) / 96);
  const std::string saved = ReadBytes(first);
  const test::DecodedPicture read = test::DecodePng(saved);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.width, expected.Width());
  EXPECT_EQ(read.height, expected.Height());
  EXPECT_EQ(read.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(std::equal(read.pixels.begin(), read.pixels.end(), expected.Pixels()));

  // Cancelled: nothing written, and the folder stays the last one saved in.
  saveDialog_.answer.clear();
  RunEntry(window(), MenuCommand::SavePicture);
  ASSERT_EQ(saveDialog_.asked.size(), 2u);
  // After the save into folder_, the next proposal is in that folder, and a cancel leaves it so.
  EXPECT_EQ(saveDialog_.asked[1], folder_.path() / name);
  EXPECT_TRUE(messages_.titles.empty());

  // A folder that cannot be written: the user is told why, the picture
  // saved before keeps its bytes.
  const std::filesystem::path gone = folder_.path() / L"gone" / L"a.png";
  saveDialog_.answer = gone;
  RunEntry(window(), MenuCommand::SavePicture);
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_EQ(messages_.titles[0], "\xB1\xA3\xB4\xE6\xCE\xAA\xCD\xBC\xC6\xAC");  // 保存为图片
  // 无法保存图片 <path> 原因：
  const std::string told = messages_.texts[0];
  // The path as the message shows it, converted to GBK bytes.
  const std::string path = GbkFromWide(gone.wstring());
  EXPECT_EQ(told.rfind("\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xCD\xBC\xC6\xAC\n" + path +
                           "\n\n\xD4\xAD\xD2\xF2\xA3\xBA",
                       0),
            0u)
      << told;
  // The fixed words around the path take 21 bytes, so a size beyond the path plus 24 means a
  // reason of a few bytes follows.
  EXPECT_GT(told.size(), path.size() + 24);  // a reason follows
  EXPECT_EQ(ReadBytes(first), saved);
  // The save does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(gone.parent_path()));
  // The failed save does not change the remembered folder either.
  EXPECT_EQ(saveDialog_.asked.at(2), folder_.path() / name);
}

TEST_F(WindowTest, APictureTooLongIsRefusedWithItsReason) {
  Start();
  // This many lines with a margin line above and below exceed the pixel limit. Limits in the
  // picture tests shows that lineHeight-based count minus 2 still fits.
  const int lines = kSheetPictureMaxPixels / SheetGrid().lineHeight;
  std::string text;
  for (int i = 0; i < lines; ++i) text += "x\r\n";
  window().SetText(Box::Output, text);
  EmptyTheClipboard();
  RunEntry(window(), MenuCommand::CopyPicture);
  RunEntry(window(), MenuCommand::SavePicture);
  // Refused before any dialog: the save never asks for a file.
  EXPECT_TRUE(saveDialog_.asked.empty());
  // The copy put nothing on the emptied clipboard.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  // One message per command, each naming the number of lines.
  ASSERT_EQ(messages_.texts.size(), 2u);
  EXPECT_EQ(messages_.titles[0], "\xB8\xB4\xD6\xC6\xCE\xAA\xCD\xBC\xC6\xAC");  // 复制为图片
  for (const std::string& told : messages_.texts)
    EXPECT_NE(told.find(test::TooLongWords(lines)), std::string::npos) << told;
}

// ---- services -----------------------------------------------------------------

std::string ClipboardBytes(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (!data) return {};
  const auto* bytes = static_cast<const char*>(GlobalLock(data));
  // Copies the whole global block, terminators included, so callers compare prefixes.
  const std::string copy(bytes, GlobalSize(data));
  GlobalUnlock(data);
  return copy;
}

TEST(Win32Clipboard, PutsUnicodeGbkAndTheChineseLocale) {
  // 甲方: € CR LF 乙
  const std::string gbk = "\xBC\xD7\xB7\xBD: \x80\r\n\xD2\xD2";
  // The real clipboard class puts the text in several formats at once, read back below.
  Win32Clipboard clipboard;
  clipboard.PutText(gbk);
  ASSERT_TRUE(OpenClipboard(nullptr));
  const std::string text = ClipboardBytes(CF_TEXT);
  const std::string unicode = ClipboardBytes(CF_UNICODETEXT);
  const std::string locale = ClipboardBytes(CF_LOCALE);
  CloseClipboard();
  // CF_TEXT holds the GBK bytes unchanged, followed by a terminating null.
  EXPECT_EQ(text.substr(0, gbk.size() + 1), gbk + '\0');
  const std::u16string wide = u"甲方: €\r\n乙";
  // CF_UNICODETEXT holds UTF-16 with its null, compared as raw bytes; char16_t is 16 bits, like
  // wchar_t on Windows.
  EXPECT_EQ(unicode.substr(0, (wide.size() + 1) * 2),
            std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2));
  ASSERT_GE(locale.size(), 4u);
  // CF_LOCALE carries a 4-byte locale id.
  EXPECT_EQ(locale.substr(0, 4), std::string("\x04\x08\x00\x00", 4));
}

struct AddressCase {
  const char* address;
  const wchar_t* url;
};

TEST(AddressToUrl, ABareHostIsAWebAddress) {
  const AddressCase cases[] = {
      {"www.vormaline.example", L"http://www.vormaline.example"},
      {"www.vormaline.example/a/add/kzt.asp", L"http://www.vormaline.example/a/add/kzt.asp"},
      {"host.example:8080/x", L"http://host.example:8080/x"},
      {" www.vormaline.example ", L"http://www.vormaline.example"},
      {"http://shop.example/?kzt", L"http://shop.example/?kzt"},
      {"https://shop.example", L"https://shop.example"},
      {"mailto:a@b.example", L"mailto:a@b.example"},
      {"\xC9\xCC\xB5\xEA.example", L"http://商店.example"},
      {"", L""},
  };
  // AddressToUrl returns wide text, so GBK characters in the host come back as Unicode.
  for (const AddressCase& c : cases) EXPECT_EQ(AddressToUrl(c.address), c.url) << c.address;
}

}  // namespace
}  // namespace vormaline::win32
