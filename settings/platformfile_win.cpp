// The settings store's file access on Windows. Paths go to the system as
// UTF-16, so that a name such as 配置文件.ini works whatever the ANSI code page.

#define _CRT_RAND_S
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <knownfolders.h>
#include <shlobj.h>
// Not the system's ReplaceFileW: the function of that name below.
#undef ReplaceFile

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "settings/platformfile.h"

namespace vormaline::platform {
namespace {

std::error_code Errc(std::errc e) { return std::make_error_code(e); }

// The callers compare with std::errc, as on every platform; what has no
// counterpart keeps the system's code.
std::error_code FromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return Errc(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return Errc(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Errc(std::errc::file_exists);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Errc(std::errc::device_or_resource_busy);
    case ERROR_NOT_SAME_DEVICE:
      return Errc(std::errc::cross_device_link);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Errc(std::errc::no_space_on_device);
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return Errc(std::errc::invalid_argument);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return Errc(std::errc::not_enough_memory);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

std::error_code LastError() { return FromWin32(::GetLastError()); }

testing::Faults& PlantedFaults() {
  static testing::Faults faults;
  return faults;
}

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  bool Close() {
    const HANDLE h = std::exchange(h_, INVALID_HANDLE_VALUE);
    return h == INVALID_HANDLE_VALUE || ::CloseHandle(h);
  }

 private:
  HANDLE h_;
};

// Every handle on the settings file lets others read, write, and replace or
// delete it: a copy that holds it open must never stand in another's way.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenExisting(const std::filesystem::path& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::error_code ReadHandle(HANDLE h, std::string& out) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size)) return LastError();
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) return LastError();
  // The loop also takes a file that grew or shrank since its size was asked.
  out.resize(static_cast<size_t>(size.QuadPart) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(h, out.data() + filled, want, &got, nullptr)) return LastError();
    if (got == 0) break;
    filled += got;
  }
  out.resize(filled);
  return {};
}

std::error_code WriteAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) return LastError();
    data.remove_prefix(written);
  }
  return {};
}

// A fresh name beside `target` for a temporary file, never the same twice,
// also across processes; CREATE_NEW catches the rest.
std::filesystem::path TempNameFor(const std::filesystem::path& target) {
  if (const auto& planted = PlantedFaults().tempName) return planted(target);
  static constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring name = target.filename().wstring() + L".tmp-";
  for (int i = 0; i < 2; ++i) {
    unsigned int random = 0;
    if (::rand_s(&random) != 0) random = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
    for (int j = 0; j < 6; ++j, random /= 36) name.push_back(kAlphabet[random % 36]);
  }
  return target.parent_path() / name;
}

// Writes the whole content into a new temporary file beside the target and
// makes it durable. On success `path` names it; on failure nothing is left.
std::error_code WriteTemp(const std::filesystem::path& target, std::string_view content,
                          std::filesystem::path& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TempNameFor(target);
    // CREATE_NEW never opens what lies there already, a leftover of a killed
    // save or anything else.
    Handle h(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) {
      const DWORD error = ::GetLastError();
      // A folder of that name is refused as access denied.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          (error == ERROR_ACCESS_DENIED && EntryExists(name)))
        continue;
      return FromWin32(error);
    }
    std::error_code ec = WriteAll(h.get(), content);
    if (!ec && !::FlushFileBuffers(h.get())) ec = LastError();
    if (!h.Close() && !ec) ec = LastError();
    if (ec) {
      ::DeleteFileW(name.c_str());
      return ec;
    }
    path = name;
    return {};
  }
  return Errc(std::errc::file_exists);
}

// The writers' lock: a named mutex for the file, which every copy on this
// machine names the same. Not a lock on the file itself: Windows renames
// nothing over a file that is open, even with FILE_SHARE_DELETE, and the one
// call that does (ReplaceFileW) moves the old file away first, so that a
// stop at that moment leaves no settings at all. The mutex also goes with the
// process when it dies (the next owner is told it was abandoned, and finds
// the file whole, since it is only ever renamed into place). Where it cannot
// be had, the write goes on without: losing the user's text would be worse
// than the rare race it prevents.
class WriterLock {
 public:
  explicit WriterLock(const std::filesystem::path& target) {
    if (PlantedFaults().lockError) return;
    const std::wstring id = LockId(target);
    // Global: copies in other sessions contend too. An object of another
    // user's there may be closed to this one; then the session's own.
    for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
      mutex_ = ::CreateMutexW(nullptr, FALSE, (space + id).c_str());
      if (mutex_ != nullptr) break;
    }
    if (mutex_ == nullptr) return;
    const DWORD waited = ::WaitForSingleObject(mutex_, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      ::CloseHandle(std::exchange(mutex_, nullptr));
    }
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock() {
    if (mutex_ == nullptr) return;
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }

 private:
  // The file's full name in capitals (names are compared without case),
  // hashed into a name for the mutex. The folder's name is the one the system
  // gives its open handle, so that two ways to the same folder meet; the file
  // itself is not asked, since the name must not change when a first save
  // creates the file while another copy waits for the lock.
  static std::wstring LockId(const std::filesystem::path& target) {
    std::wstring name;
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    Handle h(::CreateFileW(folder.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (h.ok()) {
      name.resize(MAX_PATH);
      for (;;) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(h.get(), name.data(), static_cast<DWORD>(name.size()), 0);
        if (n < name.size()) {
          name.resize(n);
          break;
        }
        name.resize(n + 1);
      }
      if (!name.empty()) name += L"\\" + target.filename().wstring();
    }
    if (name.empty()) {
      name.resize(32768);
      name.resize(::GetFullPathNameW(target.c_str(), static_cast<DWORD>(name.size()), name.data(),
                                     nullptr));
      if (name.empty()) name = target.native();
    }
    ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    unsigned long long hash = 14695981039346656037ull;  // FNV-1a
    for (const wchar_t c : name) {
      hash ^= static_cast<unsigned long long>(c);
      hash *= 1099511628211ull;
    }
    wchar_t text[40];
    ::wsprintfW(text, L"vormaline-settings-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                static_cast<unsigned long>(hash & 0xFFFFFFFFu));
    return text;
  }

  HANDLE mutex_ = nullptr;
};

bool HasReadOnlyAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Puts the temporary file in place of the existing one in one rename. A
// rename over a file is refused while anyone has it open, which a reading
// copy does for a moment: the rename is tried again for a while.
std::error_code MoveOver(const std::filesystem::path& temp, const std::filesystem::path& target) {
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = std::min<DWORD>(pause * 2, 100)) {
    if (::MoveFileExW(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return {};
    const DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || waited > 3000)
      return FromWin32(error);
    ::Sleep(pause);
  }
}

// Creates the missing file complete in one step: the temporary file is moved
// into place only while the name is free.
std::error_code CreateMissing(const std::filesystem::path& target, IfExists ifExists,
                              const Rewrite& rewrite, bool& retry) {
  std::string content;
  bool changed = false;
  if (std::error_code ec = rewrite({}, content, changed)) return ec;
  if (!changed) return {};

  std::filesystem::path temp;
  if (std::error_code ec = WriteTemp(target, content, temp)) return ec;
  if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  const DWORD error = ::GetLastError();
  ::DeleteFileW(temp.c_str());
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    // Someone else created it meanwhile: that copy seeded it, or this write
    // goes into what it wrote.
    if (ifExists == IfExists::kKeep) return Errc(std::errc::file_exists);
    retry = true;
    return {};
  }
  return FromWin32(error);
}

// The old file's access list (DACL) on the new one, as it was: its own
// entries, and whether it takes the folder's inherited ones. Without it the
// new file would have the folder's list only, and a user whose access was
// given on the file alone would lose it at the first save.
std::error_code CopyAccessList(const std::filesystem::path& from, const std::filesystem::path& to) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = ::GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return FromWin32(error);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!::GetSecurityDescriptorControl(descriptor, &control, &revision)) control = 0;
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  std::wstring name = to.native();
  error =
      ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  ::LocalFree(descriptor);
  return error == ERROR_SUCCESS ? std::error_code{} : FromWin32(error);
}

// Rewrites the existing file under the writers' lock. A file this user may
// only read, or one with the read-only attribute, is only compared, and
// refused only when the save would change it, so that a run in which
// nothing was typed ends silently.
std::error_code RewriteExisting(const std::filesystem::path& target, DWORD attributes,
                                const Rewrite& rewrite) {
  std::string current;
  std::error_code refusal;
  if (HasReadOnlyAttribute(attributes)) refusal = Errc(std::errc::permission_denied);
  {
    // Open for writing, as the access check; closed before the rename.
    Handle file(refusal ? INVALID_HANDLE_VALUE
                        : OpenExisting(target, GENERIC_READ | GENERIC_WRITE));
    if (!file.ok() && !refusal && ::GetLastError() == ERROR_ACCESS_DENIED)
      refusal = Errc(std::errc::permission_denied);
    if (!file.ok() && refusal) file.Reset(OpenExisting(target, GENERIC_READ));
    if (!file.ok()) return LastError();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Errc(std::errc::invalid_argument);
    if (std::error_code ec = ReadHandle(file.get(), current)) return ec;
  }
  std::string updated;
  bool changed = false;
  if (std::error_code ec = rewrite(current, updated, changed)) return ec;
  if (!changed) return {};
  if (refusal) return refusal;

  std::filesystem::path temp;
  if (std::error_code ec = WriteTemp(target, updated, temp)) return ec;
  // The new file keeps what the user set on the old one, such as hidden.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (attributes & kKept) ::SetFileAttributesW(temp.c_str(), attributes & kKept);
  std::error_code moved = CopyAccessList(target, temp);
  if (!moved) moved = MoveOver(temp, target);
  if (std::error_code ec = moved) {
    ::DeleteFileW(temp.c_str());
    return ec;
  }
  return {};
}

}  // namespace

std::error_code ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Errc(std::errc::is_a_directory);
  Handle h(OpenExisting(path, GENERIC_READ));
  if (!h.ok()) return LastError();
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) return Errc(std::errc::invalid_argument);
  return ReadHandle(h.get(), out);
}

bool EntryExists(const std::filesystem::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsReadOnly(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  if (HasReadOnlyAttribute(attributes)) return true;
  // Asking for write access changes nothing and answers for the access rights.
  Handle h(OpenExisting(path, GENERIC_WRITE));
  return !h.ok() && ::GetLastError() == ERROR_ACCESS_DENIED;
}

bool MayChangePermissions(const std::filesystem::path& path) {
  // The read-only attribute is what a user turns off; asking for the right
  // to change attributes changes nothing and answers for it.
  Handle h(OpenExisting(path, FILE_WRITE_ATTRIBUTES));
  return h.ok();
}

// Links on Windows (symbolic links, junctions) are left to the system: the
// rename replaces a link at the file's name rather than the file it names.
std::filesystem::path LinkTarget(const std::filesystem::path&) { return {}; }

bool MayKeepFileAt(const std::filesystem::path& file) {
  // Whether a file may be created there is asked by creating one, which the
  // system removes again when it is closed: only the system knows the
  // folder's access list as it applies to this user.
  const std::filesystem::path dir =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(L".");
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path probe = TempNameFor(dir / file.filename());
    Handle h(::CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (h.ok()) break;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
      return false;
  }
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // A file frozen with the read-only attribute stays where its user put it.
  if (HasReadOnlyAttribute(attributes)) return MayChangePermissions(file);
  // Writing it, and deleting it, which the rename over it needs.
  Handle h(OpenExisting(file, GENERIC_WRITE | DELETE));
  return h.ok();
}

bool OthersMayRunFrom(const std::filesystem::path& dir) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(dir, ec).lexically_normal();
  if (ec) return true;
  for (const KNOWNFOLDERID& id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86}) {
    PWSTR known = nullptr;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &known) != S_OK) {
      ::CoTaskMemFree(known);
      continue;
    }
    std::wstring base = std::filesystem::path(known).lexically_normal().native();
    ::CoTaskMemFree(known);
    std::wstring path = folder.native();
    if (path.size() < base.size()) continue;
    // Names are compared without case, as the system does.
    ::CharUpperBuffW(base.data(), static_cast<DWORD>(base.size()));
    ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    if (path.compare(0, base.size(), base) == 0 &&
        (path.size() == base.size() || path[base.size()] == L'\\'))
      return true;
  }
  return false;
}

bool RunsPrivileged() {
  Handle token(INVALID_HANDLE_VALUE);
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  token.Reset(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

std::filesystem::path TemporaryFolder() {
  wchar_t shortForm[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, shortForm);
  if (n == 0 || n > MAX_PATH) return {};
  // %TEMP% is often in the 8.3 form (C:\Users\ADMINI~1\...), the program's
  // own path never.
  std::wstring longForm(32768, L'\0');
  const DWORD m = ::GetLongPathNameW(shortForm, longForm.data(), DWORD(longForm.size()));
  if (m == 0 || m >= longForm.size()) return std::filesystem::path(shortForm);
  longForm.resize(m);
  return std::filesystem::path(longForm);
}

// Windows has no user database of home folders to fall back on: %APPDATA%
// is the user's folder.
std::filesystem::path AccountHomeFolder() { return {}; }

std::optional<std::filesystem::path> EnvironmentPath(const char* name) {
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = ::_wgetenv(wide.c_str());
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
}

std::error_code CreatePrivateDirectories(const std::filesystem::path& dir) {
  // The folders inherit %APPDATA%'s access list, which is the user's own.
  if (dir.empty()) return {};
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? std::error_code{}
                                                   : Errc(std::errc::not_a_directory);
  if (dir.has_parent_path() && dir.parent_path() != dir && dir.has_relative_path()) {
    if (std::error_code ec = CreatePrivateDirectories(dir.parent_path())) return ec;
  }
  if (!::CreateDirectoryW(dir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    return LastError();
  return {};
}

std::error_code ReplaceFile(const std::filesystem::path& path, IfExists ifExists,
                            const Rewrite& rewrite) {
  // Each retry follows a creation that another copy completed, so the loop
  // ends; the bound only guards against a file system that lies.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    bool retry = false;
    if (ifExists == IfExists::kKeep) return CreateMissing(path, ifExists, rewrite, retry);
    WriterLock lock(path);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    std::error_code ec;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return FromWin32(error);
      ec = CreateMissing(path, ifExists, rewrite, retry);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      return Errc(std::errc::is_a_directory);
    } else {
      ec = RewriteExisting(path, attributes, rewrite);
    }
    if (!retry) return ec;
  }
  return Errc(std::errc::resource_unavailable_try_again);
}

#if VORMALINE_FAULT_HOOKS
namespace testing {
void SetFaults(Faults faults) { PlantedFaults() = std::move(faults); }
}  // namespace testing
#endif

}  // namespace vormaline::platform
