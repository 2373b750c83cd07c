#include "win32/win32services.h"

#include <shellapi.h>

#include <cstring>
#include <cwctype>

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
