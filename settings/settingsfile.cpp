#include "settings/settingsfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "settings/profiletext.h"

namespace vormaline {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now, reporting a failure (a delayed write error shows up here).
  std::error_code Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) return LastError();
    return {};
  }

 private:
  int fd_;
};

std::error_code ReadAll(const std::filesystem::path& path, std::string& out, struct stat& st) {
  // Non-blocking, so that a pipe or device of that name cannot stall the
  // program; it is refused below as not a regular file.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return LastError();
  if (::fstat(fd.get(), &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  // Read straight into the result; the loop also takes a file that grew or
  // shrank since fstat.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd.get(), out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  out.resize(filled);
  return {};
}

std::error_code WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path p = path;
  p += suffix;
  return p;
}

// Writes `content` to a temporary file beside `target`, flushes it to disk and
// renames it over `target`, so a reader sees the old file or the new one and
// never a part of either, whenever the process or the machine stops.
std::error_code ReplaceFile(const std::filesystem::path& target, std::string_view content,
                            const struct stat* old) {
  const std::filesystem::path temp = WithSuffix(target, ".tmp");
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.ok()) return LastError();
  std::error_code ec;
  if (old != nullptr && ::fchmod(fd.get(), old->st_mode & 07777) != 0) ec = LastError();
  if (!ec) ec = WriteAll(fd.get(), content);
  if (!ec && ::fsync(fd.get()) != 0) ec = LastError();
  const std::error_code closed = fd.Close();
  if (!ec) ec = closed;
  if (!ec && ::rename(temp.c_str(), target.c_str()) != 0) ec = LastError();
  if (ec) {
    ::unlink(temp.c_str());
    return ec;
  }
  // Make the rename itself durable.
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.ok()) ::fsync(dirFd.get());
  return {};
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

bool SettingsFile::Exists() const {
  struct stat st;
  return ::lstat(path_.c_str(), &st) == 0;
}

std::string SettingsFile::ReadItem(std::string_view section, std::string_view key) const {
  // No lock is needed: writers replace the file by rename, so a read sees
  // one whole version of it.
  std::string content;
  struct stat st;
  if (ReadAll(path_, content, st)) return {};
  return profile::ReadValue(content, section, key);
}

std::error_code SettingsFile::WriteItem(std::string_view section, std::string_view key,
                                        std::string_view value) {
  // A link is followed, so that the rename replaces the file it points to and
  // not the link.
  std::filesystem::path target = path_;
  std::error_code ec;
  if (std::filesystem::is_symlink(path_, ec)) {
    target = std::filesystem::weakly_canonical(path_, ec);
    if (ec) return ec;
  }

  // The lock is taken on the directory: the settings file itself is replaced on
  // every write, so a lock on its inode would guard nothing, and a lock file of
  // its own would be left lying beside the program.
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  Fd lock(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.ok()) return LastError();
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return LastError();
  }

  std::string content;
  struct stat st;
  ec = ReadAll(target, content, st);
  const bool existed = !ec;
  if (ec && ec != std::errc::no_such_file_or_directory) return ec;

  profile::Edit edit = profile::WriteValue(content, section, key, value);
  if (edit.error) return edit.error;
  if (!edit.changed) return {};
  return ReplaceFile(target, edit.content, existed ? &st : nullptr);
}

std::string SettingsFile::EncodeRoster(const Roster& roster) {
  std::string stored;
  size_t size = 0;
  for (const std::string& member : roster) size += member.size() + 1;
  stored.reserve(size);
  for (const std::string& member : roster) stored.append(member).push_back('|');
  return stored;
}

Roster SettingsFile::DecodeRoster(std::string_view value) { return SplitText(value, "|"); }

}  // namespace vormaline
