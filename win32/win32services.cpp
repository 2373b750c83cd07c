#include "win32/win32services.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "win32/pngfile.h"
#include "win32/widetext.h"

namespace vormaline::win32 {
namespace {

// Moves `bytes` into global memory the clipboard takes over; null on failure.
HGLOBAL GlobalCopy(const void* bytes, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(memory);
  return memory;
}

void Put(UINT format, const void* bytes, std::size_t size) {
  HGLOBAL memory = GlobalCopy(bytes, size);
  if (memory && !SetClipboardData(format, memory)) GlobalFree(memory);
}

// The picture as a device-independent bitmap: its header and its rows,
// bottom-up as every reader of CF_DIB takes them; null on failure.
HGLOBAL DibOf(const SheetPicture& picture) {
  const std::size_t row = std::size_t(picture.Width()) * sizeof(std::uint32_t);
  const std::size_t size = sizeof(BITMAPINFOHEADER) + row * std::size_t(picture.Height());
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  auto* target = static_cast<BYTE*>(GlobalLock(memory));
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.Width();
  header.biHeight = picture.Height();
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(row * std::size_t(picture.Height()));
  std::memcpy(target, &header, sizeof header);
  BYTE* rows = target + sizeof header;
  for (int y = 0; y < picture.Height(); ++y) {
    std::memcpy(rows + std::size_t(picture.Height() - 1 - y) * row,
                picture.Pixels() + std::size_t(y) * std::size_t(picture.Width()), row);
  }
  GlobalUnlock(memory);
  return memory;
}

// Another program may hold the clipboard for a moment.
bool OpenClipboardFor(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(20);
  }
  return false;
}

// "scheme:" of letters, digits, '+', '-' and '.', beginning with a letter;
// a single letter is a drive ("C:"), not a scheme.
bool HasScheme(std::wstring_view address) {
  const std::size_t colon = address.find(L':');
  if (colon == std::wstring_view::npos || colon < 2 || !std::iswalpha(address[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const wchar_t c = address[i];
    if (!(std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.')) return false;
  }
  // "host:8080/path" is a host with a port.
  return !(colon + 1 < address.size() && std::iswdigit(address[colon + 1]));
}

}  // namespace

Win32Clipboard::Win32Clipboard()
    : owner_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr)) {}

Win32Clipboard::~Win32Clipboard() {
  if (owner_) DestroyWindow(owner_);
}

void Win32Clipboard::PutText(std::string_view gbk) {
  if (!OpenClipboardFor(owner_)) return;
  if (EmptyClipboard()) {
    const std::wstring unicode = WideFromGbk(gbk);
    Put(CF_UNICODETEXT, unicode.c_str(), (unicode.size() + 1) * sizeof(wchar_t));
    const std::string bytes(gbk);
    Put(CF_TEXT, bytes.c_str(), bytes.size() + 1);
    const LCID locale = kClipboardLocale;
    Put(CF_LOCALE, &locale, sizeof locale);
  }
  CloseClipboard();
}

void Win32Clipboard::PutPicture(const SheetPicture& picture) {
  if (picture.Empty()) return;
  // Made before the clipboard is opened, so that no other program waits on
  // the encoder. Readers without PNG still take the bitmap.
  std::string png;
  if (FAILED(EncodePng(picture, png))) png.clear();
  HGLOBAL dib = DibOf(picture);
  if (!dib) return;
  if (!OpenClipboardFor(owner_)) {
    GlobalFree(dib);
    return;
  }
  if (EmptyClipboard()) {
    if (!SetClipboardData(CF_DIB, dib)) GlobalFree(dib);
    if (!png.empty()) Put(RegisterClipboardFormatW(kPngFormat), png.data(), png.size());
  } else {
    GlobalFree(dib);
  }
  CloseClipboard();
}

std::wstring AddressToUrl(std::string_view gbk) {
  std::wstring address = WideFromGbk(gbk);
  while (!address.empty() && std::iswspace(address.front())) address.erase(address.begin());
  while (!address.empty() && std::iswspace(address.back())) address.pop_back();
  if (address.empty() || HasScheme(address)) return address;
  return L"http://" + address;
}

void ShellLinkOpener::Open(const std::string& address) {
  const std::wstring url = AddressToUrl(address);
  if (url.empty()) return;
  // Whether the handler succeeds is its own business.
  ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32MessageBox::Warn(std::string_view titleGbk, std::string_view textGbk) {
  HWND owner = GetActiveWindow();
  MessageBoxW(owner, WideFromGbk(textGbk).c_str(), WideFromGbk(titleGbk).c_str(),
              MB_OK | MB_ICONWARNING | (owner ? 0 : MB_TASKMODAL));
}

}  // namespace vormaline::win32

namespace vormaline::win32 {

std::filesystem::path Win32SaveDialog::AskSaveFile(HWND owner, std::string_view titleGbk,
                                                   const std::filesystem::path& proposed) {
  // Room for a long path; the dialog writes the chosen one here.
  std::wstring file = proposed.filename().wstring();
  file.resize(32768, L'\0');
  const std::wstring folder = proposed.parent_path().wstring();
  const std::wstring title = WideFromGbk(titleGbk);
  std::wstring filter = WideFromUtf8("PNG 图片 (*.png)");
  filter.push_back(L'\0');
  filter += L"*.png";
  filter.push_back(L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();  // ends in two nulls with the string's own
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = DWORD(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = L"png";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  // The dialog's library, with the printing libraries it brings, is loaded
  // when first asked for: as an import it cost every start their loading.
  using GetSaveFileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);
  static const auto getSaveFileName = [] {
    HMODULE library = LoadLibraryW(L"comdlg32.dll");  // one of the system's known DLLs
    return library ? reinterpret_cast<GetSaveFileNameFn>(
                         reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameW")))
                   : nullptr;
  }();
  if (!getSaveFileName || !getSaveFileName(&dialog)) return {};
  file.resize(std::wcslen(file.c_str()));
  return file;
}

std::filesystem::path PicturesFolder() {
  wchar_t path[MAX_PATH];
  for (int folder : {CSIDL_MYPICTURES, CSIDL_PROFILE}) {
    if (SUCCEEDED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
      return path;
  }
  return {};
}

}  // namespace vormaline::win32
