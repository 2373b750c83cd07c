#pragma once

// The Windows implementations of the window's services (ui/services.h).

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/services.h"
#include "win32/pictureservices.h"

namespace vormaline::win32 {

// Chinese (PRC): the locale of the 8-bit text the clipboard gets beside the
// Unicode one, so that a reader of CF_TEXT takes it as GBK on any system.
inline constexpr LCID kClipboardLocale = 0x0804;

// The name of the clipboard format that holds PNG bytes, as image programs
// and browsers register it.
inline constexpr wchar_t kPngFormat[] = L"PNG";

// The text as CF_UNICODETEXT, its GBK bytes as CF_TEXT for older 8-bit
// readers, and CF_LOCALE saying which code page those bytes are in; a picture
// as CF_DIB and as PNG bytes. The clipboard's owner is a message-only window
// of its own.
class Win32Clipboard : public PictureClipboard {
 public:
  Win32Clipboard();
  ~Win32Clipboard() override;
  Win32Clipboard(const Win32Clipboard&) = delete;
  Win32Clipboard& operator=(const Win32Clipboard&) = delete;

  void PutText(std::string_view gbk) override;
  void PutPicture(const SheetPicture& picture) override;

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

namespace vormaline::win32 {

// The system's save dialog (GetSaveFileNameW), for PNG files.
class Win32SaveDialog : public SaveDialog {
 public:
  std::filesystem::path AskSaveFile(HWND owner, std::string_view titleGbk,
                                    const std::filesystem::path& proposed) override;
};

// The user's Pictures folder; the profile folder when there is none.
std::filesystem::path PicturesFolder();

}  // namespace vormaline::win32
