#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/platform.h"

namespace vormaline::tools::platform {

bool WriteAll(int fd, std::string_view bytes, Content) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void PrepareOutput(int fd) {
  constexpr int kPipe = 1 << 20;  // what an ordinary user may ask for
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && ::fcntl(fd, F_GETPIPE_SZ) < kPipe)
    ::fcntl(fd, F_SETPIPE_SZ, kPipe);
}

int OpenForReading(const std::filesystem::path& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsMissing(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Bytes as given: a file name need not be UTF-8 on this system.
std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::string(utf8); }
std::string PathToUtf8(const std::filesystem::path& path) { return path.string(); }

}  // namespace vormaline::tools::platform
