#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "text/gb18030.h"
#include "tools/platform.h"

namespace vormaline::tools::platform {

namespace {

// A console shows characters, not bytes: UTF-8 written into it would be read
// in the console's code page (936 on a Chinese system) and come out garbled.
// Written in pieces, for the consoles that refuse one over 64 KiB.
bool WriteConsoleText(HANDLE console, std::string_view utf8) {
  const std::u16string text = gb18030::ToUtf16(gb18030::FromUtf8(utf8));
  constexpr std::size_t kPiece = 8192;
  std::u16string_view rest = text;
  while (!rest.empty()) {
    std::size_t n = std::min(rest.size(), kPiece);
    // A surrogate pair stays in one piece.
    if (n < rest.size() && rest[n - 1] >= 0xD800 && rest[n - 1] < 0xDC00) --n;
    DWORD written = 0;
    if (!::WriteConsoleW(console, rest.data(), static_cast<DWORD>(n), &written, nullptr) ||
        written == 0) {
      errno = EIO;
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, Content content) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (content == Content::kText && handle != INVALID_HANDLE_VALUE &&
      ::GetConsoleMode(handle, &mode))
    return WriteConsoleText(handle, bytes);
  while (!bytes.empty()) {
    const unsigned size = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int n = ::_write(fd, bytes.data(), size);
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A pipe's size is fixed by whoever made it.
void PrepareOutput(int) {}

// Not inherited by the processes a script might start meanwhile, and binary:
// a roster's CR LF and a byte 0x1A are names' bytes, not line ends or an end.
int OpenForReading(const std::filesystem::path& path, int& error) {
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    error = errno;
    // The system refuses a folder as it refuses a file it may not read.
    std::error_code ec;
    if (error == EACCES && std::filesystem::is_directory(path, ec)) error = EISDIR;
    return -1;
  }
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR) {
    error = (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : errno;
    ::_close(fd);
    return -1;
  }
  return fd;
}

// A link is looked at itself, not followed.
bool IsMissing(const std::filesystem::path& path) {
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::u8string(utf8.begin(), utf8.end());
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

}  // namespace vormaline::tools::platform
