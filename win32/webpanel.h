#pragma once

// The window's embedded web panel on Windows: the system's WebBrowser control
// in a host window of its own, behind a small factory so that the program and
// its tests need not know which control (or a fake) is behind it.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "ui/webpanel.h"

// The control's interface (exdisp.h), which brings COM's `interface` macro
// with it: only the panel's own code and its tests include that.
struct IWebBrowser2;

namespace vormaline::win32 {

class WebPanelFactory {
 public:
  virtual ~WebPanelFactory() = default;
  // A quick look, before the window shows, whether the panel can be had at
  // all; creates nothing.
  virtual bool Available() = 0;
  // Creates the panel as a child of `parent` at `place` (client pixels) and
  // requests its page; null when it cannot be created, with the reason in
  // Failure(). The panel goes with its parent.
  virtual HWND Create(const WebPanelSettings& settings, HWND parent, const RECT& place) = 0;
  virtual std::wstring Failure() const { return {}; }
};

// The WebBrowser control's class.
inline constexpr CLSID kWebBrowserClass = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// The control of `control` (the WebBrowser control's class in the program)
// hosted in place in a child window. Needs OleInitialize on this thread.
class WebBrowserPanels : public WebPanelFactory {
 public:
  // Loads the control's library on a thread of its own: that takes about as
  // long as making the window, which is made meanwhile.
  explicit WebBrowserPanels(const CLSID& control = kWebBrowserClass);
  ~WebBrowserPanels() override;
  WebBrowserPanels(const WebBrowserPanels&) = delete;
  WebBrowserPanels& operator=(const WebBrowserPanels&) = delete;

  // The class is registered and its class object can be had.
  bool Available() override;
  HWND Create(const WebPanelSettings& settings, HWND parent, const RECT& place) override;
  std::wstring Failure() const override { return failure_; }

 private:
  CLSID control_;
  std::wstring failure_;
  std::thread preload_;
};

// The control in a host window that Create() made, for a look at what it was
// told; null for any other window. Not a reference of its own: valid while
// the host exists.
IWebBrowser2* BrowserOf(HWND host);

// Where a run that goes on without its panel says why: the debugger's output
// and one dated line appended to `logFile` (the settings folder's
// vormaline.log), since a windowed program has no console.
void RecordPanelFailure(const std::filesystem::path& logFile, std::wstring_view reason);

}  // namespace vormaline::win32
