#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "settings/platformfile.h"

namespace vormaline::platform {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }
std::error_code Errc(std::errc e) { return std::make_error_code(e); }

testing::Faults& PlantedFaults() {
  static testing::Faults faults;
  return faults;
}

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
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, reporting a failure (a delayed write error shows up here).
  std::error_code Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) return LastError();
    return {};
  }

 private:
  int fd_;
};

std::error_code ReadFd(int fd, const struct stat& st, std::string& out) {
  // Straight into the result, sized by fstat (and one byte more, to see the
  // end in the same call); the loop also takes a file that grew or shrank
  // since. Memory the string already has is used as it is.
  const size_t want = static_cast<size_t>(st.st_size) + 1;
  if (out.size() < want) out.resize(want);
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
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

// The memory of the last rewrite in this thread, kept for the next one: a
// file is saved again at about its old size, and fresh memory costs a page
// fault every few kilobytes on each of the two copies. Very large buffers are
// given back after use.
struct Scratch {
  std::string current;
  std::string updated;

  static Scratch& ForThisThread() {
    thread_local Scratch scratch;
    return scratch;
  }
  void Trim() {
    constexpr size_t kKeepAtMost = size_t{8} << 20;
    if (current.capacity() > kKeepAtMost) std::string().swap(current);
    if (updated.capacity() > kKeepAtMost) std::string().swap(updated);
  }
};

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Makes a rename or link in the folder itself durable. Best effort: a folder
// that cannot be opened for reading still holds the new entry.
void SyncFolder(const std::filesystem::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.ok()) ::fsync(fd.get());
}

bool NoWriteBits(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// A fresh name beside `target` for a temporary file: never the same twice,
// also across processes, so that a leftover of a crashed save never stands
// in the way and is never taken for the settings.
std::filesystem::path TempNameFor(const std::filesystem::path& target) {
  if (const auto& planted = PlantedFaults().tempName) return planted(target);
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[8];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the random source, the process id and the clock still make
    // the name unlikely to be taken; O_EXCL catches the rest.
    auto mix = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull ^
               static_cast<unsigned long long>(
                   std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 7);
  }
  std::string name = target.filename().string() + ".tmp-";
  for (unsigned char b : bytes) name.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
  return target.parent_path() / name;
}

// A temporary file beside the target, created exclusively: a file or link
// already lying at a chosen name is never opened, followed or truncated.
struct TempFile {
  Fd fd;
  std::filesystem::path path;
};

std::error_code CreateTemp(const std::filesystem::path& target, int mode, TempFile& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TempNameFor(target);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      temp.fd.Reset(fd);
      temp.path = name;
      return {};
    }
    if (errno != EEXIST) return LastError();
  }
  return Errc(std::errc::file_exists);
}

// Writes the content into the temporary file and makes it durable. `old` is
// the file being replaced, whose permissions and, where this user may give
// them, owner and group the new file takes over: an administrator saving a
// user's file must not leave one behind that the user can no longer write.
std::error_code FillTemp(TempFile& temp, std::string_view content, const struct stat* old) {
  const int fd = temp.fd.get();
  if (old != nullptr) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return LastError();
    if (st.st_uid != old->st_uid || st.st_gid != old->st_gid) {
      // Not permitted for most users; the file then stays theirs.
      [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
    }
    // Some file systems keep no permissions and refuse to change them.
    if (::fchmod(fd, old->st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
      return LastError();
  }
  if (std::error_code ec = WriteAll(fd, content)) return ec;
  if (::fsync(fd) != 0) return LastError();
  return temp.fd.Close();
}

// Takes an exclusive lock on the whole open file, waiting for other writers.
// The lock belongs to the open file, not the process, so that closing any
// other descriptor of the file in this process does not drop it, and it goes
// with the descriptor when the process dies. Where the file system has no
// locks (ENOLCK, EOPNOTSUPP) or refuses this one, the write goes on without:
// losing the user's text would be worse than the rare race the lock prevents.
void LockBestEffort(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (PlantedFaults().lockError) return;
  for (int command = F_OFD_SETLKW;;) {
    if (::fcntl(fd, command, &lock) == 0) return;
    if (errno == EINTR) continue;
    // A kernel without open-file locks: the process-wide kind instead.
    if (errno == EINVAL && command == F_OFD_SETLKW) {
      command = F_SETLKW;
      continue;
    }
    return;
  }
}

std::filesystem::path FollowLink(const std::filesystem::path& path, std::error_code& ec) {
  if (std::filesystem::is_symlink(path, ec)) return std::filesystem::weakly_canonical(path, ec);
  ec.clear();
  return path;
}

enum class Step { kDone, kRetry };

// Creates the missing file complete in one step: the temporary file is
// linked into place only while the name is free, so a second copy starting
// at the same moment never sees a half-written or empty file.
std::error_code CreateMissing(const std::filesystem::path& target, IfExists ifExists,
                              const Rewrite& rewrite, Step& step) {
  step = Step::kDone;
  std::string content;
  bool changed = false;
  if (std::error_code ec = rewrite({}, content, changed)) return ec;
  if (!changed) return {};

  TempFile temp;
  if (std::error_code ec = CreateTemp(target, 0666, temp)) return ec;
  std::error_code ec = FillTemp(temp, content, nullptr);
  if (!ec && ::link(temp.path.c_str(), target.c_str()) != 0) {
    const int err = errno;
    if (err == EEXIST) {
      // Someone else created it meanwhile: that copy seeded it, or this write
      // goes into what it wrote.
      ec = ifExists == IfExists::kKeep ? Errc(std::errc::file_exists) : std::error_code{};
      if (ifExists == IfExists::kRewrite) step = Step::kRetry;
    } else if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK) {
      // A file system without hard links: the rename still puts the file in
      // place whole; only two creators at the same instant can overwrite one
      // another, and then with the same first-start content.
      if (::rename(temp.path.c_str(), target.c_str()) != 0)
        ec = LastError();
      else
        temp.path.clear();
    } else {
      ec = {err, std::generic_category()};
    }
  }
  if (!temp.path.empty()) ::unlink(temp.path.c_str());
  if (!ec && step == Step::kDone) SyncFolder(FolderOf(target));
  return ec;
}

// One attempt at rewriting an existing file. Retries when the file was
// replaced by another writer between opening it and locking it.
std::error_code RewriteExisting(const std::filesystem::path& target, Fd& file,
                                const Rewrite& rewrite, Step& step) {
  const int fd = file.get();
  step = Step::kDone;
  struct stat st;
  if (::fstat(fd, &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return Errc(std::errc::invalid_argument);
  if (NoWriteBits(st)) return Errc(std::errc::permission_denied);

  LockBestEffort(fd);
  // The lock is on the file that was open; a writer that finished meanwhile
  // renamed a new file into its place, and that one is the one to edit.
  struct stat now;
  if (::stat(target.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    step = Step::kRetry;
    return {};
  }
  if (::fstat(fd, &st) != 0) return LastError();
  if (NoWriteBits(st)) return Errc(std::errc::permission_denied);

  Scratch& scratch = Scratch::ForThisThread();
  struct TrimAtEnd {
    Scratch& scratch;
    ~TrimAtEnd() { scratch.Trim(); }
  } trimAtEnd{scratch};
  std::string& current = scratch.current;
  if (std::error_code ec = ReadFd(fd, st, current)) return ec;
  std::string& updated = scratch.updated;
  bool changed = false;
  if (std::error_code ec = rewrite(current, updated, changed)) return ec;
  if (!changed) return {};

  TempFile temp;
  if (std::error_code ec = CreateTemp(target, 0600, temp)) return ec;
  std::error_code ec = FillTemp(temp, updated, &st);
  if (!ec && ::rename(temp.path.c_str(), target.c_str()) != 0) ec = LastError();
  if (ec) {
    ::unlink(temp.path.c_str());
    return ec;
  }
  // The lock has done its work once the new file is in place. Letting go of
  // the old file now also lets its space be freed before the folder's flush,
  // which then makes both durable at once.
  file.Close();
  SyncFolder(FolderOf(target));
  return {};
}

}  // namespace

std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  // Non-blocking, so that a pipe or device of that name cannot stall the
  // program; it is refused below as not a regular file.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return LastError();
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return Errc(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return Errc(std::errc::invalid_argument);
  return ReadFd(fd.get(), st, out);
}

bool EntryExists(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsReadOnly(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return NoWriteBits(st) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

bool CanCreateFilesIn(const std::filesystem::path& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::error_code CreatePrivateDirectories(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? std::error_code{} : Errc(std::errc::not_a_directory);
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (std::error_code ec = CreatePrivateDirectories(dir.parent_path())) return ec;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return LastError();
  return {};
}

std::error_code ReplaceFile(const std::filesystem::path& path, IfExists ifExists,
                            const Rewrite& rewrite) {
  std::error_code ec;
  const std::filesystem::path target = FollowLink(path, ec);
  if (ec) return ec;

  // Each retry follows a save that another writer completed, so the loop
  // ends; the bound only guards against a file system that lies.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Step step = Step::kDone;
    if (ifExists == IfExists::kKeep) {
      ec = CreateMissing(target, ifExists, rewrite, step);
    } else {
      // Open for writing: a write lock needs it, and it is the permission check.
      Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
      if (fd.ok()) {
        ec = RewriteExisting(target, fd, rewrite, step);
      } else if (errno == ENOENT) {
        ec = CreateMissing(target, ifExists, rewrite, step);
      } else {
        ec = LastError();
      }
    }
    if (step == Step::kDone) return ec;
  }
  return Errc(std::errc::resource_unavailable_try_again);
}

#if VORMALINE_FAULT_HOOKS
namespace testing {
void SetFaults(Faults faults) { PlantedFaults() = std::move(faults); }
}  // namespace testing
#endif

}  // namespace vormaline::platform
