#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text/gb18030.h"
#include "tools/sheettool.h"

namespace {

// An argument as the tool's UTF-8, through the codec's one UTF-8 writer; an
// unpaired surrogate, which no text and no file name can hold, is U+FFFD, as
// the codec reads it elsewhere. Not through GBK: a file name must reach the
// system exactly as it was given.
std::string Utf8Argument(std::wstring_view utf16) {
  std::string utf8;
  utf8.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (unit >= 0xD800 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    vormaline::gb18030::AppendUtf8(utf8, unit);
  }
  return utf8;
}

// The folder of this program, where the settings file is looked for first.
std::filesystem::path ProgramDir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::filesystem::current_path();
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

// Arguments as the system holds them, UTF-16: the ANSI ones would have lost
// every character outside the code page already.
int wmain(int argc, wchar_t* argv[]) {
  // Bytes in and out as they are: --gbk's CR LF stays CR LF, a roster's
  // bytes reach the tool unchanged, and 0x1A ends nothing.
  ::_setmode(0, _O_BINARY);
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
  std::vector<std::string> utf8;
  for (int i = 1; i < argc; ++i) utf8.push_back(Utf8Argument(argv[i]));
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  return vormaline::tools::RunSheetTool(args, ProgramDir());
}
