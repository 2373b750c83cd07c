#pragma once

// The Windows implementations of the window's services (ui/services.h).

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/services.h"

namespace vormaline::win32 {

// Chinese (PRC): the locale of the 8-bit text the clipboard gets beside the
// Unicode one, so that a reader of CF_TEXT takes it as GBK on any system.
inline constexpr LCID kClipboardLocale = 0x0804;

// The text as CF_UNICODETEXT, its GBK bytes as CF_TEXT for older 8-bit
// readers, and CF_LOCALE saying which code page those bytes are in. The
// clipboard's owner is a message-only window of its own.
class Win32Clipboard : public Clipboard {
 public:
  Win32Clipboard();
  ~Win32Clipboard() override;
  Win32Clipboard(const Win32Clipboard&) = delete;
  Win32Clipboard& operator=(const Win32Clipboard&) = delete;

  void PutText(std::string_view gbk) override;

 private:
  HWND owner_ = nullptr;
};

// What the desktop is handed for an address: as it is when it names its
// scheme, else as a web address (http://), as the Linux program does. Empty
// for an empty address.
std::wstring AddressToUrl(std::string_view gbk);

// ShellExecuteW "open", shown normally; the desktop's handler does the rest.
class ShellLinkOpener : public LinkOpener {
 public:
  void Open(const std::string& address) override;
};

// A warning box over the active window of this program.
class Win32MessageBox : public MessageBoxService {
 public:
  void Warn(std::string_view titleGbk, std::string_view textGbk) override;
};

}  // namespace vormaline::win32
