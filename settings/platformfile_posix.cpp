#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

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

// Names of extended attributes that belong to the system or the
// administrator (a security label, trusted data): the new file gets the
// system's own where this user may not copy them.
bool SystemsOwnAttribute(std::string_view name) {
  return name.starts_with("security.") || name.starts_with("trusted.");
}

// The whole list of a file's extended attribute names, or of one value:
// asked for its size first, again when it grew in between.
template <typename Get>
std::error_code ReadAttributeBytes(std::string& out, Get get) {
  for (;;) {
    ssize_t n = get(nullptr, 0);
    if (n < 0) return LastError();
    out.resize(static_cast<size_t>(n));
    n = get(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<size_t>(n));
      return {};
    }
    if (errno != ERANGE) return LastError();
  }
}

// The old file's extended attributes on the new one. A POSIX access list is
// one of them (system.posix_acl_access): without it, a user whose write
// access came from the list would lose it at the first save. One that the
// new file got from the folder's default list but the old file lacks is
// taken away again.
std::error_code CopyExtendedAttributes(int from, int to) {
  std::string names;
  if (std::error_code ec = ReadAttributeBytes(
          names, [from](char* buf, size_t size) { return ::flistxattr(from, buf, size); })) {
    return ec == std::errc::operation_not_supported ? std::error_code{} : ec;
  }
  constexpr std::string_view kAccessList = "system.posix_acl_access";
  bool hasAccessList = false;
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    if (name.empty()) continue;
    hasAccessList = hasAccessList || name == kAccessList;
    if (std::error_code ec = ReadAttributeBytes(value, [from, &name](char* buf, size_t size) {
          return ::fgetxattr(from, name.c_str(), buf, size);
        })) {
      if (ec == std::errc::no_message_available) continue;  // removed meanwhile
      return ec;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) continue;
    if (SystemsOwnAttribute(name) &&
        (errno == EPERM || errno == EACCES || errno == EOPNOTSUPP || errno == EINVAL))
      continue;
    return LastError();
  }
  if (!hasAccessList && ::fremovexattr(to, kAccessList.data()) != 0 && errno != ENODATA &&
      errno != EOPNOTSUPP)
    return LastError();
  return {};
}

// Writes the content into the temporary file and makes it durable. `old` is
// the file being replaced, open as `oldFd`, whose permissions, extended
// attributes and, where this user may give them, owner and group the new
// file takes over: an administrator saving a user's file must not leave one
// behind that the user can no longer write.
std::error_code FillTemp(TempFile& temp, std::string_view content, const struct stat* old,
                         int oldFd) {
  const int fd = temp.fd.get();
  if (old != nullptr) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return LastError();
    if (st.st_uid != old->st_uid || st.st_gid != old->st_gid) {
      // Not permitted for most users; the file then stays theirs.
      [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
    }
    if (std::error_code ec = CopyExtendedAttributes(oldFd, fd)) return ec;
    // Some file systems keep no permissions and refuse to change them. After
    // the access list, whose mask the group bits are, and which they match.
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
  std::error_code ec = FillTemp(temp, content, nullptr, -1);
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
// replaced by another writer between opening it and locking it. `refusal`
// is set when the file could be opened for reading only: like a file frozen
// on purpose (no write bits), it is then only compared, and refused only
// when the save would change it, so that a run in which nothing was typed
// ends silently.
std::error_code RewriteExisting(const std::filesystem::path& target, Fd& file,
                                std::error_code refusal, const Rewrite& rewrite, Step& step) {
  const int fd = file.get();
  step = Step::kDone;
  struct stat st;
  if (::fstat(fd, &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return Errc(std::errc::invalid_argument);
  if (!refusal && NoWriteBits(st)) refusal = Errc(std::errc::permission_denied);

  if (!refusal) {
    LockBestEffort(fd);
    // The lock is on the file that was open; a writer that finished meanwhile
    // renamed a new file into its place, and that one is the one to edit.
    struct stat now;
    if (::stat(target.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      step = Step::kRetry;
      return {};
    }
    if (::fstat(fd, &st) != 0) return LastError();
    if (NoWriteBits(st)) refusal = Errc(std::errc::permission_denied);
  }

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
  if (refusal) return refusal;

  TempFile temp;
  if (std::error_code ec = CreateTemp(target, 0600, temp)) return ec;
  std::error_code ec = FillTemp(temp, updated, &st, fd);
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

bool MayChangePermissions(const std::filesystem::path& path) {
  struct stat st;
  const uid_t me = ::geteuid();
  return ::stat(path.c_str(), &st) == 0 && (st.st_uid == me || me == 0);
}

std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  std::filesystem::path at;
  // As many links in a row as the system itself follows; a longer chain or a
  // loop ends at a link, which the system then refuses (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    const std::filesystem::path& from = at.empty() ? path : at;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::read_symlink(from, ec);
    if (ec) break;
    at = to.is_absolute() ? to : FolderOf(from) / to;
  }
  return at;
}

bool MayKeepFileAt(const std::filesystem::path& file) {
  const std::filesystem::path dir = FolderOf(file);
  struct stat folder;
  if (::stat(dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
      ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  const uid_t me = ::geteuid();
  // In a sticky folder, such as /tmp, only the owners may rename over a file.
  if ((folder.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && folder.st_uid != me) return false;
  return st.st_uid == me || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

bool OthersMayRunFrom(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::absolute(dir, ec);
  if (ec) return true;
  for (;;) {
    struct stat st;
    // A folder that cannot be asked about counts as open to others: the
    // cautious answer, since it only sends root's file to root's own folder.
    if (::stat(at.c_str(), &st) != 0) return true;
    if ((st.st_mode & (S_IXGRP | S_IXOTH)) == 0) return false;
    if (!at.has_relative_path()) return true;
    at = at.parent_path();
  }
}

bool RunsPrivileged() { return ::geteuid() == 0; }

std::filesystem::path AccountHomeFolder() {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (size_t{1} << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr || found->pw_dir == nullptr) return {};
  return found->pw_dir;
}

std::filesystem::path TemporaryFolder() { return {}; }

std::optional<std::filesystem::path> EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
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
  // Each retry follows a save that another writer completed, so the loop
  // ends; the bound only guards against a file system that lies.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // A link is followed afresh each time, so that the retry after another
    // copy created the file meets that file and not the link again.
    const std::filesystem::path linked = LinkTarget(path);
    const std::filesystem::path& target = linked.empty() ? path : linked;
    Step step = Step::kDone;
    std::error_code ec;
    if (ifExists == IfExists::kKeep) {
      // A link counts as an existing entry: it is left alone.
      ec = linked.empty() ? CreateMissing(target, ifExists, rewrite, step)
                          : Errc(std::errc::file_exists);
    } else {
      // Open for writing: a write lock needs it, and it is the permission
      // check. A file this user may only read is still compared.
      Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
      std::error_code refusal;
      if (!fd.ok() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        refusal = LastError();
        fd.Reset(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
      }
      if (fd.ok()) {
        ec = RewriteExisting(target, fd, refusal, rewrite, step);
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
