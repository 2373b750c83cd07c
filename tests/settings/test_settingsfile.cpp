// The settings file on disk: existence, reads that never fail loudly, writes
// that report their failure, and writes that never leave a torn file.

#include "settings/settingsfile.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <map>
#include <vector>

#include "asuser.h"
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "settings/platformfile.h"
#include "support/files.h"

namespace vormaline {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// A key such as "k3".
std::string Key(char prefix, int i) {
  std::string key(1, prefix);
  key.append(std::to_string(i));
  return key;
}

// The names in a folder, to see that nothing is left beside the settings.
std::set<std::string> Entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// The identity of the file a path names, which a replacement changes and an
// edit in place keeps.
std::pair<uint64_t, uint64_t> FileId(const std::filesystem::path& path) {
#ifdef _WIN32
  const HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  EXPECT_TRUE(ok) << path;
  return {info.dwVolumeSerialNumber,
          (uint64_t{info.nFileIndexHigh} << 32) | uint64_t{info.nFileIndexLow}};
#else
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
#endif
}

TEST(SettingsFileExists, AnyEntryOfThatNameCounts) {
  TempFolder dir;
  SettingsFile file(dir.settings());
  EXPECT_FALSE(file.Exists());
  WriteBytes(dir.settings(), "");
  EXPECT_TRUE(file.Exists());
  std::filesystem::remove(dir.settings());
  std::filesystem::create_directory(dir.settings());
  EXPECT_TRUE(file.Exists());
}

TEST(SettingsFileRead, GivesEmptyTextWhereNothingCanBeRead) {
  TempFolder dir;
  SettingsFile missing(dir.settings());
  EXPECT_EQ(missing.ReadItem("s", "k"), "");
  SettingsFile inMissingDir(dir.path() / "gone" / "x.ini");
  EXPECT_EQ(inMissingDir.ReadItem("s", "k"), "");
  std::filesystem::create_directory(dir.settings());
  EXPECT_EQ(missing.ReadItem("s", "k"), "");
#ifndef _WIN32
  // A pipe of that name neither blocks a read nor takes a write.
  const std::filesystem::path pipe = dir.path() / "pipe.ini";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(SettingsFile(pipe).ReadItem("s", "k"), "");
  EXPECT_TRUE(SettingsFile(pipe).WriteItem("s", "k", "v"));
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
#endif
}

TEST(SettingsFileRead, LongValueComesBackWhole) {
  TempFolder dir;
  std::string value;
  for (int i = 0; value.size() < 30000; ++i) value.append("\xBC\xD7").append(Key('|', i));
  WriteBytes(dir.settings(), "[s]\r\nk=" + value + "\r\n");
  EXPECT_EQ(SettingsFile(dir.settings()).ReadItem("s", "k"), value);
}

TEST(SettingsFileRead, HugeLineWithoutLineEndsIsReadInLinearTime) {
  TempFolder dir;
  std::string content = "[s]\r\nk=";
  content.append(16 << 20, '\x81');
  WriteBytes(dir.settings(), content);
  SettingsFile file(dir.settings());
  EXPECT_EQ(file.ReadItem("t", "k"), "");
  EXPECT_EQ(file.ReadItem("s", "k").size(), 16u << 20);
}

// Millions of lines that end in CR alone, or LF alone: a search for the other
// line end from every line would take hours (see the test's time-out).
TEST(SettingsFileRead, ManyLinesWithOneKindOfLineEndAreReadInLinearTime) {
  for (const char* lineEnd : {"\r", "\n"}) {
    SCOPED_TRACE(lineEnd[0] == '\r' ? "CR" : "LF");
    TempFolder dir;
    std::string content = std::string("[s]") + lineEnd;
    for (int i = 0; i < (4 << 20); ++i) content.append("k=v").append(lineEnd);
    content.append("last=found").append(lineEnd);
    WriteBytes(dir.settings(), content);
    EXPECT_EQ(SettingsFile(dir.settings()).ReadItem("s", "last"), "found");
  }
}

TEST(SettingsFileWrite, NewFileHoldsHeaderAndItemLine) {
  TempFolder dir;
  SettingsFile file(dir.settings());
  EXPECT_FALSE(file.WriteItem("\xC8\xFC", "\xD7\xDA", "\xB5\x7C"));
  EXPECT_EQ(ReadBytes(dir.settings()), "[\xC8\xFC]\r\n\xD7\xDA=\xB5\x7C\r\n");
  // Nothing is left beside it: no temporary file, no lock file.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(SettingsFileWrite, FailuresAreReportedAndChangeNothing) {
  TempFolder dir;
  std::filesystem::create_directory(dir.settings());
  SettingsFile folder(dir.settings());
  EXPECT_EQ(folder.WriteItem("s", "k", "v"), std::errc::is_a_directory);
  EXPECT_TRUE(std::filesystem::is_directory(dir.settings()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.settings()));

  SettingsFile inMissingDir(dir.path() / "gone" / "x.ini");
  EXPECT_EQ(inMissingDir.WriteItem("s", "k", "v"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));

  const std::filesystem::path plain = dir.path() / "plain.ini";
  WriteBytes(plain, "[s]\r\nk=v\r\n");
  EXPECT_EQ(SettingsFile(plain).WriteItem("s", "bad=key", "v"), std::errc::invalid_argument);
  EXPECT_EQ(ReadBytes(plain), "[s]\r\nk=v\r\n");
}

TEST(SettingsFileWrite, SameValueLeavesTheFileAlone) {
  TempFolder dir;
  WriteBytes(dir.settings(), "[s]\r\nk = v \r\n");
  const auto before = FileId(dir.settings());
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("S", "K", "v"));
  EXPECT_EQ(FileId(dir.settings()), before);
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk = v \r\n");
}

#ifdef _WIN32
// The new file takes over the old one's attributes, as a user's hidden file
// stays hidden.
TEST(SettingsFileWrite, ReplacementKeepsAttributes) {
  TempFolder dir;
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  ASSERT_TRUE(::SetFileAttributesW(dir.settings().c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=2\r\n");
  EXPECT_EQ(::GetFileAttributesW(dir.settings().c_str()) & FILE_ATTRIBUTE_HIDDEN,
            DWORD{FILE_ATTRIBUTE_HIDDEN});
}
#else
TEST(SettingsFileWrite, ReplacementKeepsModeAndLinks) {
  TempFolder dir;
  const std::filesystem::path real = dir.path() / "real.ini";
  WriteBytes(real, "[s]\r\nk=1\r\n");
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_symlink("real.ini", dir.settings());
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.settings()));
  EXPECT_EQ(ReadBytes(real), "[s]\r\nk=2\r\n");
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}
#endif

TEST(SettingsFileWrite, SeveralItemsAreOneReplacement) {
  TempFolder dir;
  WriteBytes(dir.settings(), "[a]\r\nx=0\r\n");
  const auto before = FileId(dir.settings());
  SettingsFile file(dir.settings());
  const SettingsFile::Item items[] = {{"a", "x", "1"}, {"b", "y", "2"}, {"a", "z", "3"}};
  EXPECT_FALSE(file.WriteItems(items));
  EXPECT_EQ(ReadBytes(dir.settings()), "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n");

  // One item the format cannot hold, and none of the others is written.
  const SettingsFile::Item bad[] = {{"a", "x", "9"}, {"a", "bad=key", "9"}};
  EXPECT_EQ(file.WriteItems(bad), std::errc::invalid_argument);
  EXPECT_EQ(ReadBytes(dir.settings()), "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n");
  EXPECT_NE(FileId(dir.settings()), before);  // replaced, not rewritten in place
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
}

TEST(SettingsFileWrite, CreateWithItemsNeverTouchesAnExistingEntry) {
  TempFolder dir;
  SettingsFile file(dir.settings());
  const SettingsFile::Item items[] = {{"s", "k", "v"}};
  EXPECT_FALSE(file.CreateWithItems(items));
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=v\r\n");
  WriteBytes(dir.settings(), "");
  EXPECT_EQ(file.CreateWithItems(items), std::errc::file_exists);
  EXPECT_EQ(ReadBytes(dir.settings()), "");
#ifndef _WIN32
  std::filesystem::remove(dir.settings());
  std::filesystem::create_symlink("nowhere", dir.settings());
  EXPECT_EQ(file.CreateWithItems(items), std::errc::file_exists);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
#endif
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
}

// ---- read-only files ---------------------------------------------------------

struct ReadOnlyCase {
  const char* name;
  std::filesystem::perms mode;
};

class ReadOnlyFile : public ::testing::TestWithParam<ReadOnlyCase> {};

// Whoever runs it: root honours the missing write bits, an ordinary user
// (see the _as_user run) is refused by the system as well. On Windows, no
// write bits is the read-only attribute. A save that would leave the bytes
// as they are is no failure: a frozen file stays silent when nothing was
// typed.
TEST_P(ReadOnlyFile, OnlyAChangeIsRefusedAndReadsGoOn) {
  TempFolder dir;
  const std::string content = "[s]\r\nk=v\r\n";
  WriteBytes(dir.settings(), content);
  std::filesystem::permissions(dir.settings(), GetParam().mode);
  const auto before = FileId(dir.settings());
  SettingsFile file(dir.settings());
  EXPECT_TRUE(file.ReadOnly());
  EXPECT_TRUE(file.MayChangePermissions());  // this user's own file
  const SettingsFile::Item same[] = {{"s", "k", "v"}};
  const SettingsFile::Item items[] = {{"s", "k", "v"}, {"s", "n", "w"}};
  EXPECT_EQ(file.WriteItem("s", "k", "new"), std::errc::permission_denied);
  EXPECT_FALSE(file.WriteItem("s", "k", "v"));
  EXPECT_FALSE(file.WriteItems(same));
  EXPECT_EQ(file.WriteItems(items), std::errc::permission_denied);
  EXPECT_EQ(file.CreateWithItems(items), std::errc::file_exists);
  EXPECT_EQ(file.ReadItem("s", "k"), "v");
  EXPECT_EQ(FileId(dir.settings()), before);
  std::filesystem::permissions(dir.settings(), std::filesystem::perms::owner_read);
  EXPECT_EQ(ReadBytes(dir.settings()), content);
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
  // Windows deletes no read-only file, the folder's clean-up included.
  std::filesystem::permissions(dir.settings(), std::filesystem::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReadOnlyFile,
    ::testing::Values(ReadOnlyCase{"EveryoneMayRead", std::filesystem::perms(0444)},
                      ReadOnlyCase{"OwnerMayRead", std::filesystem::perms(0400)}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

TEST(ReadOnlyFile, WritableFileIsNotReadOnly) {
  TempFolder dir;
  SettingsFile file(dir.settings());
  EXPECT_FALSE(file.ReadOnly());  // missing
  WriteBytes(dir.settings(), "");
  EXPECT_FALSE(file.ReadOnly());
}

#ifndef _WIN32
// Another user's file in a folder this user may write: the system refuses the
// write, and the rename that would replace it is never attempted.
TEST(ReadOnlyFile, AnotherUsersFileIsLeftAlone) {
  const auto user = testing::UnprivilegedUser();
  if (!user) GTEST_SKIP() << "needs root, to make a file of another user";
  TempFolder dir;
  testing::GiveFolderTo(dir.path(), *user);
  const std::string content = "[s]\r\nk=v\r\n";
  WriteBytes(dir.settings(), content);  // root's, mode 0644
  std::filesystem::permissions(dir.settings(), std::filesystem::perms(0644));
  const int result = testing::RunAs(*user, [&] {
    SettingsFile file(dir.settings());
    const SettingsFile::Item items[] = {{"s", "k", "x"}};
    if (!file.ReadOnly()) return 1;
    if (file.WriteItem("s", "k", "x") != std::errc::permission_denied) return 2;
    if (file.WriteItems(items) != std::errc::permission_denied) return 3;
    if (file.ReadItem("s", "k") != "v") return 4;
    if (file.WriteItem("s", "k", "v")) return 5;  // nothing to change, nothing to say
    // Not this user's to unfreeze: no message may ask it to.
    if (file.MayChangePermissions()) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(dir.settings()), content);
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
}

// Root saving a user's file leaves it the user's, with its mode.
TEST(SettingsFileWrite, ReplacementKeepsOwnerAndGroup) {
  const auto user = testing::UnprivilegedUser();
  if (!user) GTEST_SKIP() << "needs root, to save another user's file";
  TempFolder dir;
  testing::GiveFolderTo(dir.path(), *user);
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  ASSERT_EQ(::chown(dir.settings().c_str(), user->uid, user->gid), 0);
  ::chmod(dir.settings().c_str(), 0640);
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  struct stat st;
  ASSERT_EQ(::stat(dir.settings().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, user->uid);
  EXPECT_EQ(st.st_gid, user->gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // And the user can go on saving it.
  EXPECT_EQ(
      testing::RunAs(*user,
                     [&] { return SettingsFile(dir.settings()).WriteItem("s", "k", "3") ? 1 : 0; }),
      0);
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=3\r\n");
}
#endif  // the users and owners of POSIX

// ---- temporary files ---------------------------------------------------------

// Plants faults for one test and removes them afterwards.
class PlantedFaults {
 public:
  explicit PlantedFaults(platform::testing::Faults faults) {
    platform::testing::SetFaults(std::move(faults));
  }
  ~PlantedFaults() { platform::testing::SetFaults({}); }
};

// ---- links ---------------------------------------------------------------------

#ifndef _WIN32
// A symbolic link at the settings file's name stays a link: the file it
// names is created or replaced there, each relative target taken from its own
// link's folder; where that cannot be, the save fails at once, naming where
// the link leads. "<other>" stands for a second folder.
constexpr const char* kSettingsName = "\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini";

struct LinkCase {
  const char* name;
  std::vector<std::string> folders;  // made in the test folder first
  std::vector<std::string> chain;    // the link's target, then each further link's
  std::string leadsTo;               // LinkTarget(), below the test folder or <other>
  std::optional<std::errc> error;    // the save's failure, or none: the file lands at leadsTo
  bool needsOrdinaryUser = false;
};

class SettingsLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SettingsLink, TheFileLandsWhereTheLinkLeadsOrTheSaveFailsAtOnce) {
  const LinkCase& c = GetParam();
  if (c.needsOrdinaryUser && ::geteuid() == 0)
    GTEST_SKIP() << "root writes into any folder; proven in the _as_user run";
  TempFolder dir, other;
  auto place = [&](const std::string& text) {
    const std::string mark = "<other>";
    if (text.starts_with(mark)) return (other.path() / text.substr(mark.size() + 1)).string();
    return text;
  };
  for (const std::string& folder : c.folders)
    std::filesystem::create_directory(dir.path() / folder);
  std::filesystem::path link = dir.settings();
  for (const std::string& target : c.chain) {
    std::filesystem::create_symlink(place(target), link);
    link = dir.path() / target;
  }
  if (c.needsOrdinaryUser) ::chmod((dir.path() / c.folders.front()).c_str(), 0555);
  const std::set<std::string> entries = Entries(dir.path());
  int tempFiles = 0;
  PlantedFaults faults({{}, [&](const std::filesystem::path& target) {
                          return target.parent_path() / ("t" + std::to_string(++tempFiles));
                        }});

  SettingsFile file(dir.settings());
  const std::filesystem::path leadsTo = c.leadsTo.starts_with("<other>")
                                            ? std::filesystem::path(place(c.leadsTo))
                                            : dir.path() / c.leadsTo;
  EXPECT_EQ(file.LinkTarget(), leadsTo);
  const std::error_code ec = file.WriteItem("s", "k", "v");
  if (c.needsOrdinaryUser) ::chmod((dir.path() / c.folders.front()).c_str(), 0755);
  EXPECT_LE(tempFiles, 1);  // no rounds of retries
  EXPECT_TRUE(std::filesystem::is_symlink(dir.settings()));
  if (c.error) {
    EXPECT_EQ(ec, *c.error) << ec.message();
    EXPECT_EQ(Entries(dir.path()), entries);
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
  } else {
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(ReadBytes(leadsTo), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=v\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLink,
    ::testing::Values(
        LinkCase{"SameFolder", {}, {"real.ini"}, "real.ini", std::nullopt},
        LinkCase{"Subfolder", {"sub"}, {"sub/real.ini"}, "sub/real.ini", std::nullopt},
        LinkCase{"OtherFolder", {}, {"<other>/real.ini"}, "<other>/real.ini", std::nullopt},
        // The second link lies in sub/, so its target is taken from there.
        LinkCase{
            "ChainOfLinks", {"sub"}, {"sub/next.ini", "real.ini"}, "sub/real.ini", std::nullopt},
        LinkCase{"MissingFolder",
                 {},
                 {"gone/real.ini"},
                 "gone/real.ini",
                 std::errc::no_such_file_or_directory},
        LinkCase{"Loop",
                 {},
                 {"next.ini", kSettingsName},
                 kSettingsName,
                 std::errc::too_many_symbolic_link_levels},
        LinkCase{"FolderNotWritable",
                 {"locked"},
                 {"locked/real.ini"},
                 "locked/real.ini",
                 std::errc::permission_denied,
                 true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// ---- access lists and extended attributes --------------------------------------

// A POSIX access list in its stored form: the owner, the owning group and
// others as the mode says, and one more user with read and write.
std::string AccessList(uint32_t user) {
  std::string bytes;
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(2, 4);  // version
  const uint32_t kNobody = 0xFFFFFFFF;
  for (const auto& [tag, perm, id] :
       std::initializer_list<std::array<uint32_t, 3>>{{0x01, 6, kNobody},
                                                      {0x02, 6, user},
                                                      {0x04, 4, kNobody},
                                                      {0x10, 6, kNobody},
                                                      {0x20, 4, kNobody}}) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return bytes;
}

// Every extended attribute of a file, by name.
std::map<std::string, std::string> Attributes(const std::filesystem::path& path) {
  std::map<std::string, std::string> all;
  char names[4096];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), names + at, value, sizeof value);
    if (size >= 0) all[names + at].assign(value, static_cast<size_t>(size));
  }
  return all;
}

struct AttributeCase {
  const char* name;
  bool folderDefaultList;  // the folder gives new files an access list
  std::map<std::string, std::string> attributes;
};

class KeptAttributes : public ::testing::TestWithParam<AttributeCase> {};

// The new file carries exactly the old one's access list and attributes: a
// user whose write access came from the list keeps it, and a list that only
// the folder would give is not added.
TEST_P(KeptAttributes, ReplacementCarriesTheOldFilesAttributes) {
  const AttributeCase& c = GetParam();
  TempFolder dir;
  if (c.folderDefaultList) {
    const std::string list = AccessList(4242);
    if (::setxattr(dir.path().c_str(), "system.posix_acl_default", list.data(), list.size(), 0))
      GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
  }
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  ::removexattr(dir.settings().c_str(), "system.posix_acl_access");
  ::chmod(dir.settings().c_str(), 0640);
  for (const auto& [name, value] : c.attributes) {
    if (::setxattr(dir.settings().c_str(), name.c_str(), value.data(), value.size(), 0))
      GTEST_SKIP() << "cannot set " << name << " here: " << std::strerror(errno);
  }
  const std::map<std::string, std::string> before = Attributes(dir.settings());
  struct stat old;
  ASSERT_EQ(::stat(dir.settings().c_str(), &old), 0);

  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=2\r\n");
  EXPECT_EQ(Attributes(dir.settings()), before);
  EXPECT_EQ(Attributes(dir.settings()).size(), c.attributes.size());
  struct stat now;
  ASSERT_EQ(::stat(dir.settings().c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KeptAttributes,
    ::testing::Values(
        AttributeCase{"AccessList", false, {{"system.posix_acl_access", AccessList(4242)}}},
        AttributeCase{"UserAttributes", false, {{"user.origin", "preset"}, {"user.empty", ""}}},
        AttributeCase{
            "Both", false, {{"system.posix_acl_access", AccessList(4243)}, {"user.origin", "x"}}},
        AttributeCase{"NoListBesideTheFoldersDefault", true, {}}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) { return info.param.name; });
#else
// The new file carries the old one's access list (DACL): its own entries and
// whether it takes the folder's.
TEST(KeptAttributes, ReplacementCarriesTheOldFilesAccessList) {
  TempFolder dir;
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  // Everyone may read and write, and nothing comes from the folder.
  const wchar_t* kList = L"D:P(A;;FRFW;;;WD)";
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(kList, SDDL_REVISION_1,
                                                                     &wanted, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted));
  std::wstring name = dir.settings().native();
  ASSERT_EQ(::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
            DWORD{ERROR_SUCCESS});
  ::LocalFree(wanted);
  auto listOf = [](const std::filesystem::path& path) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    std::wstring text;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &sd) == ERROR_SUCCESS) {
      LPWSTR sddl = nullptr;
      if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
              sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
        text = sddl;
        ::LocalFree(sddl);
      }
      ::LocalFree(sd);
    }
    return text;
  };
  const std::wstring before = listOf(dir.settings());
  // Wine keeps only what the file's mode can hold, such as everyone's write
  // access; either way the list differs from a new file's in this folder.
  const std::filesystem::path fresh = dir.path() / "fresh.ini";
  WriteBytes(fresh, "");
  ASSERT_NE(before, listOf(fresh));
  std::filesystem::remove(fresh);
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=2\r\n");
  EXPECT_EQ(listOf(dir.settings()), before);
}
#endif

#ifndef _WIN32
TEST(SettingsFileTemp, LinkAtTheOldFixedNameIsNotFollowed) {
  TempFolder dir;
  const std::filesystem::path victim = dir.path() / "victim";
  WriteBytes(victim, "precious");
  std::filesystem::path fixed = dir.settings();
  fixed += ".tmp";
  std::filesystem::create_symlink(victim, fixed);
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=2\r\n");
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(fixed));
}
#endif

// Whatever lies at a chosen temporary name, a link (a folder on Windows, where
// links need rights that a user lacks) or a leftover of a crashed save, is
// neither followed, changed nor used: the next free name is taken.
TEST(SettingsFileTemp, TakenNamesAreSkipped) {
  TempFolder dir;
  const std::filesystem::path victim = dir.path() / "victim";
  const std::filesystem::path link = dir.path() / "t1";
  const std::filesystem::path leftover = dir.path() / "t2";
  WriteBytes(victim, "precious");
#ifdef _WIN32
  std::filesystem::create_directory(link);
#else
  std::filesystem::create_symlink(victim, link);
#endif
  WriteBytes(leftover, "[s]\r\nk=half");
  int next = 0;
  PlantedFaults faults({{}, [&](const std::filesystem::path&) {
                          static const char* const kNames[] = {"t1", "t2", "t3", "t4"};
                          return dir.path() / kNames[next++ % 4];
                        }});
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  EXPECT_FALSE(SettingsFile(dir.settings()).WriteItem("s", "k", "2"));
  EXPECT_EQ(next, 3);
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=2\r\n");
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_EQ(ReadBytes(leftover), "[s]\r\nk=half");
  EXPECT_EQ(Entries(dir.path()),
            (std::set<std::string>{"t1", "t2", "victim", dir.settings().filename().string()}));
}

#ifndef _WIN32
// A rename that fails (here: a temporary file on another file system) leaves
// the file as it was and no temporary file behind.
TEST(SettingsFileTemp, FailedReplacementRemovesTheTemporaryFile) {
  TempFolder dir;
  struct stat here, shm;
  if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
  }
  const std::filesystem::path elsewhere =
      std::filesystem::path("/dev/shm") / ("vormaline-test-" + std::to_string(::getpid()));
  PlantedFaults faults({{}, [&](const std::filesystem::path&) { return elsewhere; }});
  WriteBytes(dir.settings(), "[s]\r\nk=1\r\n");
  EXPECT_EQ(SettingsFile(dir.settings()).WriteItem("s", "k", "2"), std::errc::cross_device_link);
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=1\r\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
}
#endif

// ---- locking -----------------------------------------------------------------

// File systems without locks, or refusing this one (as network file systems
// do), still get the save.
class LockRefused : public ::testing::TestWithParam<std::errc> {};

TEST_P(LockRefused, TheSaveStillLands) {
  PlantedFaults faults({std::make_error_code(GetParam()), {}});
  TempFolder dir;
  SettingsFile file(dir.settings());
  EXPECT_FALSE(file.WriteItem("s", "k", "1"));  // creates
  EXPECT_FALSE(file.WriteItem("s", "k", "2"));  // replaces
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=2\r\n");
  EXPECT_EQ(Entries(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Settings, LockRefused,
                         ::testing::Values(std::errc::no_lock_available,
                                           std::errc::operation_not_supported,
                                           std::errc::bad_file_descriptor));

// The stored form of a roster, and what reads back from it. A stored form
// without a final "|" (as the seeds are written) is the form of no roster,
// and still gives all its members.
struct RosterCase {
  const char* name;
  std::optional<Roster> roster;  // whose stored form `stored` is
  std::string stored;
  Roster decoded;
};

class RosterForm : public ::testing::TestWithParam<RosterCase> {};

TEST_P(RosterForm, EncodesAndDecodes) {
  const RosterCase& c = GetParam();
  if (c.roster) {
    EXPECT_EQ(SettingsFile::EncodeRoster(*c.roster), c.stored);
  }
  EXPECT_EQ(SettingsFile::DecodeRoster(c.stored), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RosterForm,
    ::testing::Values(
        RosterCase{"Empty", Roster{}, "", {}},
        RosterCase{"EmptyMiddle", Roster{"a", "", "c"}, "a||c|", {"a", "", "c"}},
        RosterCase{"OneEmptyMember", Roster{""}, "|", {""}},
        RosterCase{"PipeInNameSplits", Roster{"a|b"}, "a|b|", {"a", "b"}},
        RosterCase{"PipeTrailByte", Roster{"\xB5\x7C", "x"}, "\xB5\x7C|x|", {"\xB5\x7C", "x"}},
        RosterCase{"WithoutFinalPipe", std::nullopt, "a|b", {"a", "b"}}),
    [](const ::testing::TestParamInfo<RosterCase>& info) { return info.param.name; });

// ---- many processes --------------------------------------------------------

std::string Value(int key, int round) {
  // Long values make a write take long enough for the kills to land inside it.
  return std::string(static_cast<size_t>(2000 + 1500 * key), static_cast<char>('a' + round % 26));
}

constexpr int kKilledKeys = 6;
constexpr int kWriterItems = 40;
const std::string kCreatedItem(3000, 'x');
const std::string kCreatedFile = "[s]\r\nk=" + kCreatedItem + "\r\n";

// Lets child processes start together: they wait until the test opens it.
class StartGate {
 public:
#ifdef _WIN32
  StartGate()
      : name_(L"Local\\vormaline-test-gate-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
              std::to_wstring(++count_)),
        event_(::CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {}
  ~StartGate() { ::CloseHandle(event_); }
  void Open() { ::SetEvent(event_); }
  const std::wstring& name() const { return name_; }
  // In a child, by the gate's name.
  static bool WaitFor(const wchar_t* name) {
    const HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, name);
    const bool open = event != nullptr && ::WaitForSingleObject(event, 60000) == WAIT_OBJECT_0;
    if (event != nullptr) ::CloseHandle(event);
    return open;
  }

 private:
  static inline int count_ = 0;
  std::wstring name_;
  HANDLE event_;
#else
  StartGate() { EXPECT_EQ(::pipe(fds_), 0); }
  ~StartGate() { Open(); }
  // The children's read ends when the last write end closes.
  void Open() {
    for (int& fd : fds_) {
      if (fd >= 0) ::close(std::exchange(fd, -1));
    }
  }
  bool WaitInChild() {
    ::close(fds_[1]);
    char go;
    return ::read(fds_[0], &go, 1) == 0;
  }

 private:
  int fds_[2] = {-1, -1};
#endif
};

// What a child process does.
enum class Role {
  kWriteForever,  // rewrites every item in rounds from `arg` on, until killed
  kWriteItems,    // writes its own items, named by the letter 'a' + `arg`
  kCreate,        // creates the file at once with one item and reads it back
};

int RunRole(Role role, const std::filesystem::path& settings, int arg) {
  SettingsFile file(settings);
  switch (role) {
    case Role::kWriteForever:
      for (int r = arg;; ++r) {
        for (int k = 0; k < kKilledKeys; ++k) file.WriteItem("s", Key('k', k), Value(k, r));
      }
    case Role::kWriteItems: {
      int failures = 0;
      for (int i = 0; i < kWriterItems; ++i) {
        if (file.WriteItem("s", Key(static_cast<char>('a' + arg), i), "v")) ++failures;
      }
      return failures == 0 ? 0 : 1;
    }
    case Role::kCreate: {
      const SettingsFile::Item items[] = {{"s", "k", kCreatedItem}};
      const std::error_code ec = file.CreateWithItems(items);
      if (ec && ec != std::errc::file_exists) return 1;
      return ReadBytes(settings) == kCreatedFile ? 0 : 2;
    }
  }
  return 4;
}

// A child process in one role. POSIX forks; Windows starts this test program
// again, running only ChildProcess.DISABLED_RunRole, and hands it the role in
// its environment.
class Child {
 public:
  Child(Role role, const TempFolder& dir, int arg, StartGate* gate = nullptr) {
#ifdef _WIN32
    const std::wstring values[] = {std::to_wstring(static_cast<int>(role)), dir.settings().native(),
                                   std::to_wstring(arg), gate ? gate->name() : std::wstring()};
    for (size_t i = 0; i < std::size(kVariables); ++i)
      ::SetEnvironmentVariableW(kVariables[i], values[i].empty() ? nullptr : values[i].c_str());
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=ChildProcess.DISABLED_RunRole"
                           L" --gtest_also_run_disabled_tests";
    // Its test output would only repeat ours; the exit code tells.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nul =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION info{};
    // Wine now and then refuses a start while many processes come and go
    // (ERROR_INTERNAL_ERROR); a later try succeeds.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
      if (attempt > 0) ::Sleep(50 * attempt);
      started = ::CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &info);
      if (!started) error = ::GetLastError();
    }
    ::CloseHandle(nul);
    for (const wchar_t* variable : kVariables) ::SetEnvironmentVariableW(variable, nullptr);
    EXPECT_TRUE(started) << error;
    if (started) {
      ::CloseHandle(info.hThread);
      process_ = info.hProcess;
    }
#else
    pid_ = ::fork();
    EXPECT_GE(pid_, 0);
    if (pid_ == 0) {
      if (gate != nullptr && !gate->WaitInChild()) ::_exit(3);
      ::_exit(RunRole(role, dir.settings(), arg));
    }
#endif
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    Kill();
    Wait();
  }

  void Kill() {
#ifdef _WIN32
    if (process_ != nullptr) ::TerminateProcess(process_, 137);
#else
    if (pid_ > 0) ::kill(pid_, SIGKILL);
#endif
  }

  // Its exit code; -1 when it did not end by itself.
  int Wait() {
#ifdef _WIN32
    if (process_ == nullptr) return -1;
    ::WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(std::exchange(process_, nullptr));
    return code == 137 ? -1 : static_cast<int>(code);
#else
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }

#ifdef _WIN32
  static constexpr const wchar_t* kVariables[] = {L"VORMALINE_CHILD_ROLE",
                                                  L"VORMALINE_CHILD_SETTINGS",
                                                  L"VORMALINE_CHILD_ARG", L"VORMALINE_CHILD_GATE"};

 private:
  HANDLE process_ = nullptr;
#else
 private:
  pid_t pid_ = -1;
#endif
};

#ifdef _WIN32
// The body of a child process (see Child); never runs in an ordinary run.
TEST(ChildProcess, DISABLED_RunRole) {
  const wchar_t* role = ::_wgetenv(Child::kVariables[0]);
  const wchar_t* settings = ::_wgetenv(Child::kVariables[1]);
  const wchar_t* arg = ::_wgetenv(Child::kVariables[2]);
  const wchar_t* gate = ::_wgetenv(Child::kVariables[3]);
  if (role == nullptr || settings == nullptr || arg == nullptr) GTEST_SKIP() << "not a child";
  if (gate != nullptr && !StartGate::WaitFor(gate)) std::_Exit(3);
  std::_Exit(RunRole(static_cast<Role>(std::wcstol(role, nullptr, 10)), settings,
                     static_cast<int>(std::wcstol(arg, nullptr, 10))));
}
#endif

// A writer killed at any moment leaves the old file or the new one.
TEST(SettingsFileCrash, KilledWriterNeverTearsTheFile) {
  TempFolder dir;
  SettingsFile file(dir.settings());
  for (int k = 0; k < kKilledKeys; ++k) ASSERT_FALSE(file.WriteItem("s", Key('k', k), Value(k, 0)));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicros(0, 12000);
  int round = 1;
  for (int attempt = 0; attempt < 60; ++attempt) {
    const std::string before = file.ReadItem("s", "k0");
    Child child(Role::kWriteForever, dir, round);
    // Starting a process can take longer than the longest delay (under Wine,
    // far longer): the delay counts from its first save.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (file.ReadItem("s", "k0") == before && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    child.Kill();
    child.Wait();

    // The file is exactly the header and six whole item lines, each holding
    // one value the child wrote in full.
    const std::string content = ReadBytes(dir.settings());
    std::string rebuilt = "[s]\r\n";
    for (int k = 0; k < kKilledKeys; ++k) {
      const std::string key = Key('k', k);
      const std::string value = file.ReadItem("s", key);
      ASSERT_FALSE(value.empty()) << key << " attempt " << attempt;
      ASSERT_EQ(value, std::string(value.size(), value[0]));
      ASSERT_EQ(value.size(), Value(k, 0).size()) << key;
      rebuilt.append(key).append("=").append(value).append("\r\n");
    }
    ASSERT_EQ(content, rebuilt);
    round += 7;
  }
}

// Two programs writing at once lose none of each other's items.
TEST(SettingsFileConcurrency, SimultaneousWritersLoseNothing) {
  TempFolder dir;
  {
    StartGate gate;
    Child a(Role::kWriteItems, dir, 0, &gate);
    Child b(Role::kWriteItems, dir, 1, &gate);
    gate.Open();
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
  }
  SettingsFile file(dir.settings());
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kWriterItems; ++i) {
      const std::string key = Key(static_cast<char>('a' + c), i);
      EXPECT_EQ(file.ReadItem("s", key), "v") << key;
    }
  }
}

// Copies starting at once never see a half-written or empty file: the file
// appears whole, and the one that comes second keeps what the first wrote.
TEST(SettingsFileConcurrency, SimultaneousCreatorsSeeOnlyWholeFiles) {
  for (int round = 0; round < 20; ++round) {
    TempFolder dir;
    {
      StartGate gate;
      Child children[] = {{Role::kCreate, dir, 0, &gate},
                          {Role::kCreate, dir, 0, &gate},
                          {Role::kCreate, dir, 0, &gate},
                          {Role::kCreate, dir, 0, &gate}};
      gate.Open();
      for (Child& child : children) EXPECT_EQ(child.Wait(), 0) << "round " << round;
    }
    EXPECT_EQ(Entries(dir.path()).size(), 1u);
  }
}

}  // namespace
}  // namespace vormaline
