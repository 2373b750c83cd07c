// Where the settings file lives, and its first-start preparation.

#include "settings/location.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asuser.h"
#endif

#include <cstdlib>
#include <cwctype>
#include <functional>
#include <set>
#include <string>

#include "settings/platformfile.h"
#include "settings/workingstate.h"
#include "support/files.h"

namespace vormaline {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::filesystem::path kName = u8"配置文件.ini";

std::set<std::string> Entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

#ifndef _WIN32
// Root may create files in any folder, so for root the program's folder is
// always writable, and its file stays beside the program.
bool Root() { return ::geteuid() == 0; }

enum class Expect { kBeside, kAppData, kXdg, kHomeConfig, kAccountHome };

struct PlaceCase {
  const char* name;
  bool programFolderWritable;
  bool administratorsFile;
  std::optional<std::string> xdg;   // "<abs>" stands for an absolute folder
  std::optional<std::string> home;  // likewise
  bool accountHome;                 // the user database knows a home folder
  bool appData;                     // %APPDATA% is set
  Expect expect;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, ChoosesTheFile) {
  const PlaceCase& c = GetParam();
  TempFolder program, config, home, account, appData;
  if (c.administratorsFile) WriteBytes(program.path() / kName, "[s]\r\n");
  auto resolve = [](const std::optional<std::string>& v, const std::filesystem::path& abs) {
    return v && *v == "<abs>" ? std::optional<std::string>(abs.string()) : v;
  };
  SettingsEnvironment env;
  env.xdgConfigHome = resolve(c.xdg, config.path());
  env.home = resolve(c.home, home.path());
  if (c.accountHome) env.accountHome = account.path();
  if (c.appData) env.appData = appData.path();
  if (!c.programFolderWritable) ::chmod(program.path().c_str(), 0555);

  const SettingsPlace place = ChooseSettingsPlace(program.path(), env);
  ::chmod(program.path().c_str(), 0755);

  const Expect expect = c.programFolderWritable || Root() ? Expect::kBeside : c.expect;
  switch (expect) {
    case Expect::kBeside:
      EXPECT_EQ(place.file, program.path() / kName);
      EXPECT_TRUE(place.besideProgram);
      EXPECT_EQ(place.seed, "");
      break;
    case Expect::kAppData:
      EXPECT_EQ(place.file, appData.path() / "Vormaline" / kName);
      break;
    case Expect::kXdg:
      EXPECT_EQ(place.file, config.path() / "vormaline" / kName);
      break;
    case Expect::kHomeConfig:
      EXPECT_EQ(place.file, home.path() / ".config" / "vormaline" / kName);
      break;
    case Expect::kAccountHome:
      EXPECT_EQ(place.file, account.path() / ".config" / "vormaline" / kName);
      break;
  }
  if (expect != Expect::kBeside) {
    EXPECT_FALSE(place.besideProgram);
    EXPECT_EQ(place.seed, c.administratorsFile ? program.path() / kName : "");
  }
  // Deciding creates nothing.
  for (const TempFolder* folder : {&config, &home, &account, &appData})
    EXPECT_TRUE(std::filesystem::is_empty(folder->path()));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Placement,
    ::testing::Values(
        PlaceCase{"WritableFolder", true, false, "<abs>", "<abs>", true, false, Expect::kBeside},
        PlaceCase{"WritableFolderWithFile", true, true, std::nullopt, "<abs>", true, false,
                  Expect::kBeside},
        PlaceCase{"XdgAbsolute", false, false, "<abs>", "<abs>", true, false, Expect::kXdg},
        PlaceCase{"XdgUnset", false, false, std::nullopt, "<abs>", true, false,
                  Expect::kHomeConfig},
        PlaceCase{"XdgRelative", false, false, "relative/config", "<abs>", true, false,
                  Expect::kHomeConfig},
        PlaceCase{"XdgEmpty", false, false, "", "<abs>", true, false, Expect::kHomeConfig},
        PlaceCase{"AdministratorsFileSeeds", false, true, std::nullopt, "<abs>", false, false,
                  Expect::kHomeConfig},
        PlaceCase{"AdministratorsFileSeedsXdg", false, true, "<abs>", "<abs>", false, false,
                  Expect::kXdg},
        PlaceCase{"AppDataComesFirst", false, true, "<abs>", "<abs>", true, true, Expect::kAppData},
        // Without HOME, the home folder of the user database.
        PlaceCase{"NoHomeVariable", false, true, std::nullopt, std::nullopt, true, false,
                  Expect::kAccountHome},
        PlaceCase{"RelativeHome", false, false, std::nullopt, "home", true, false,
                  Expect::kAccountHome},
        // Without any home to go to, the file stays beside the program, where
        // saving fails and says so.
        PlaceCase{"NoHomeAtAll", false, false, std::nullopt, std::nullopt, false, false,
                  Expect::kBeside},
        PlaceCase{"RelativeHomeOnly", false, false, std::nullopt, "home", false, false,
                  Expect::kBeside}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// With neither HOME nor XDG_CONFIG_HOME, the process's own environment still
// leads to the user's folder, below the home folder that the user database
// gives: the program's folder here is one this user may not keep a file in,
// or (for root) one that other users run from.
TEST(SettingsEnvironment, WithoutHomeTheUserDatabaseGivesTheFolder) {
  const struct passwd* pw = ::getpwuid(::geteuid());
  if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/')
    GTEST_SKIP() << "this user has no home folder in the user database";
  const std::filesystem::path expected =
      std::filesystem::path(pw->pw_dir) / ".config" / "vormaline" / kName;
  struct Unset {
    std::optional<std::string> saved[2];
    Unset() {
      for (int i = 0; i < 2; ++i) {
        if (const char* v = std::getenv(kNames[i])) saved[i] = v;
        ::unsetenv(kNames[i]);
      }
    }
    ~Unset() {
      for (int i = 0; i < 2; ++i)
        if (saved[i]) ::setenv(kNames[i], saved[i]->c_str(), 1);
    }
    const char* kNames[2] = {"HOME", "XDG_CONFIG_HOME"};
  } unset;
  const SettingsEnvironment env = SettingsEnvironment::FromProcess();
  EXPECT_FALSE(env.home);
  EXPECT_EQ(env.privileged, Root());
  const SettingsPlace place = ChooseSettingsPlace("/usr/bin", env);
  EXPECT_EQ(place.file, expected);
  EXPECT_FALSE(place.besideProgram);
}
#endif

// ---- an administrator's own start --------------------------------------------

// Root, or an elevated administrator, keeps its file beside the program only
// in a folder that no other user runs the program from; elsewhere its typed
// state goes to its own folder, so that it never becomes another user's
// first state. The folders here belong to whoever runs the test, who may
// keep a file in each.
enum class Reach {
  kOthers,       // POSIX: every folder on the way lets others through; Windows: Program Files
  kGroup,        // POSIX: the program's folder lets its group through only
  kOwnerBehind,  // POSIX: a folder on the way lets no one else through
  kOwnerOnly,    // POSIX: the program's folder lets no one else through; Windows: elsewhere
};

struct PrivilegeCase {
  const char* name;
  Reach reach;
  bool privileged;
  bool beside;
};

class AdministratorsStart : public ::testing::TestWithParam<PrivilegeCase> {};

// A folder for the program at the given reach, removed again afterwards.
class ProgramFolder {
 public:
  explicit ProgramFolder(Reach reach) {
#ifdef _WIN32
    if (reach == Reach::kOthers) {
      const wchar_t* programFiles = ::_wgetenv(L"ProgramFiles");
      if (programFiles == nullptr) return;
      owned_ = std::filesystem::path(programFiles) /
               ("vormaline-test-" + std::to_string(::GetCurrentProcessId()));
      path_ = owned_ / "bin";
    } else {
      path_ = temp_.path() / "bin";
    }
    std::filesystem::create_directories(path_);
#else
    path_ = temp_.path() / "app" / "bin";
    std::filesystem::create_directories(path_);
    ::chmod(temp_.path().c_str(), 0755);
    ::chmod(path_.parent_path().c_str(), reach == Reach::kOwnerBehind ? 0700 : 0755);
    ::chmod(path_.c_str(), reach == Reach::kGroup       ? 0750
                           : reach == Reach::kOwnerOnly ? 0700
                                                        : 0755);
#endif
  }
  ~ProgramFolder() {
    std::error_code ec;
    if (!owned_.empty()) std::filesystem::remove_all(owned_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  TempFolder temp_;
  std::filesystem::path owned_;
  std::filesystem::path path_;
};

TEST_P(AdministratorsStart, KeepsItsStateAwayFromOtherUsers) {
  const PrivilegeCase& c = GetParam();
  ProgramFolder program(c.reach);
  ASSERT_FALSE(program.path().empty());
  TempFolder config;
  WriteBytes(program.path() / kName, "[s]\r\n");  // a preset placed on purpose
  SettingsEnvironment env;
#ifdef _WIN32
  env.appData = config.path();
  const std::filesystem::path own = config.path() / "Vormaline" / kName;
#else
  env.xdgConfigHome = config.path().string();
  const std::filesystem::path own = config.path() / "vormaline" / kName;
#endif
  env.privileged = c.privileged;
  const SettingsPlace place = ChooseSettingsPlace(program.path(), env);
  if (c.beside) {
    EXPECT_EQ(place.file, program.path() / kName);
    EXPECT_TRUE(place.besideProgram);
  } else {
    EXPECT_EQ(place.file, own);
    EXPECT_EQ(place.seed, program.path() / kName);  // the preset still seeds it
    EXPECT_FALSE(place.besideProgram);
  }
  EXPECT_TRUE(std::filesystem::is_empty(config.path()));
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Settings, AdministratorsStart,
    ::testing::Values(PrivilegeCase{"ElevatedUnderProgramFiles", Reach::kOthers, true, false},
                      PrivilegeCase{"ElevatedElsewhere", Reach::kOwnerOnly, true, true},
                      PrivilegeCase{"OrdinaryElsewhere", Reach::kOwnerOnly, false, true}),
    [](const ::testing::TestParamInfo<PrivilegeCase>& info) { return info.param.name; });
#else
INSTANTIATE_TEST_SUITE_P(
    Settings, AdministratorsStart,
    ::testing::Values(PrivilegeCase{"RootWhereOthersRunIt", Reach::kOthers, true, false},
                      PrivilegeCase{"RootWhereItsGroupRunsIt", Reach::kGroup, true, false},
                      PrivilegeCase{"RootBehindAPrivateFolder", Reach::kOwnerBehind, true, true},
                      PrivilegeCase{"RootInAPrivateFolder", Reach::kOwnerOnly, true, true},
                      PrivilegeCase{"OrdinaryWhereOthersRunIt", Reach::kOthers, false, true}),
    [](const ::testing::TestParamInfo<PrivilegeCase>& info) { return info.param.name; });
#endif

// ---- may this user keep the file there ----------------------------------------

enum class Beside { kNothing, kOwnFile, kOwnFrozenFile, kFolder, kMissingFolder };

struct KeepCase {
  const char* name;
  Beside beside;
  bool mayKeep;
};

class MayKeepFile : public ::testing::TestWithParam<KeepCase> {};

TEST_P(MayKeepFile, AnswersForThisUser) {
  const KeepCase& c = GetParam();
  TempFolder program;
  std::filesystem::path file = program.path() / kName;
  switch (c.beside) {
    case Beside::kNothing:
      break;
    case Beside::kOwnFile:
      WriteBytes(file, "[s]\r\n");
      break;
    case Beside::kOwnFrozenFile:
      WriteBytes(file, "[s]\r\n");
      std::filesystem::permissions(file, std::filesystem::perms(0444));
      break;
    case Beside::kFolder:
      std::filesystem::create_directory(file);
      break;
    case Beside::kMissingFolder:
      file = program.path() / "gone" / kName;
      break;
  }
  EXPECT_EQ(platform::MayKeepFileAt(file), c.mayKeep);
  std::error_code ec;
  std::filesystem::permissions(file, std::filesystem::perms::owner_all, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MayKeepFile,
    ::testing::Values(KeepCase{"EmptyFolder", Beside::kNothing, true},
                      KeepCase{"OwnFile", Beside::kOwnFile, true},
                      // Frozen on purpose by its user: it stays where it is.
                      KeepCase{"OwnFrozenFile", Beside::kOwnFrozenFile, true},
                      KeepCase{"FolderOfThatName", Beside::kFolder, false},
                      KeepCase{"MissingFolder", Beside::kMissingFolder, false}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

#ifdef _WIN32
// The process's own environment: %APPDATA%\Vormaline\配置文件.ini for an
// elevated start under Program Files.
TEST(SettingsEnvironment, AppDataGivesTheUsersFolder) {
  wchar_t appData[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", appData, 32768);
  ASSERT_GT(n, 0u);
  SettingsEnvironment env = SettingsEnvironment::FromProcess();
  ASSERT_TRUE(env.appData);
  EXPECT_EQ(*env.appData, std::filesystem::path(appData));
  env.privileged = true;
  ProgramFolder program(Reach::kOthers);
  const SettingsPlace place = ChooseSettingsPlace(program.path(), env);
  EXPECT_EQ(place.file.native(),
            std::wstring(appData) + L"\\Vormaline\\\u914D\u7F6E\u6587\u4EF6.ini");
}
#else
// ---- folders shared with other users ------------------------------------------

// Another user's file in a folder this user may write: the file stays beside
// the program only when this user may replace it there; otherwise the user's
// own folder, seeded from that file. The answer is checked against a save in
// that place.
struct SharedCase {
  const char* name;
  mode_t folderMode;
  enum { kNone, kOthers, kMine } owner;  // of the file beside the program
  mode_t fileMode;
  bool beside;
};

class SharedFolder : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedFolder, BesideOnlyWhereThisUserMayReplaceTheFile) {
  const SharedCase& c = GetParam();
  const auto user = testing::UnprivilegedUser();
  if (!user) GTEST_SKIP() << "needs root, to make a file of another user";
  TempFolder program, config;
  testing::GiveFolderTo(config.path(), *user);
  ::chmod(program.path().c_str(), c.folderMode);
  const std::filesystem::path file = program.path() / kName;
  if (c.owner != SharedCase::kNone) {
    WriteBytes(file, "[s]\r\nk=v\r\n");
    if (c.owner == SharedCase::kMine) {
      ASSERT_EQ(::chown(file.c_str(), user->uid, user->gid), 0);
    }
    ::chmod(file.c_str(), c.fileMode);
  }
  const int result = testing::RunAs(*user, [&] {
    SettingsEnvironment env;
    env.xdgConfigHome = config.path().string();
    const SettingsPlace place = ChooseSettingsPlace(program.path(), env);
    if (place.besideProgram != c.beside) return 1;
    if (!c.beside && (place.file != config.path() / "vormaline" / kName ||
                      place.seed != (c.owner == SharedCase::kNone ? "" : file)))
      return 2;
    if (!std::filesystem::is_empty(config.path())) return 3;
    // What the decision foresaw: a save beside the program succeeds exactly
    // when the file was kept there (a frozen file only refuses a change).
    if ((c.fileMode & 0222) == 0) return 0;
    SettingsFile beside(file);
    if (!beside.WriteItem("s", "k", "new") != c.beside) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SharedFolder,
    ::testing::Values(
        SharedCase{"StickyWithAnothersWritableFile", 01777, SharedCase::kOthers, 0666, false},
        SharedCase{"StickyWithAnothersReadOnlyFile", 01777, SharedCase::kOthers, 0644, false},
        SharedCase{"StickyWithOwnFile", 01777, SharedCase::kMine, 0644, true},
        SharedCase{"StickyWithoutFile", 01777, SharedCase::kNone, 0666, true},
        SharedCase{"OpenWithAnothersWritableFile", 0777, SharedCase::kOthers, 0666, true},
        SharedCase{"OpenWithAnothersReadOnlyFile", 0777, SharedCase::kOthers, 0644, false},
        SharedCase{"OpenWithOwnFrozenFile", 0777, SharedCase::kMine, 0444, true}),
    [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.name; });
#endif

// ---- first-start preparation ----------------------------------------------------

TEST(PrepareSettingsPlace, CreatesTheFoldersAndCopiesTheSeedByteForByte) {
  TempFolder program, home;
  // Bytes no editor would keep: no final line end, a lone CR, a NUL.
  const std::string seed("[\xCD\xC6]\r\nk=\xB5\x7C\rx\0y", 14);
  WriteBytes(program.path() / kName, seed);
  const SettingsPlace place{home.path() / ".config" / "vormaline" / kName, program.path() / kName,
                            false};
#ifndef _WIN32
  ::chmod(home.path().c_str(), 0751);
#endif
  EXPECT_FALSE(PrepareSettingsPlace(place));
  EXPECT_EQ(ReadBytes(place.file), seed);
#ifndef _WIN32
  for (const auto& dir : {home.path() / ".config", home.path() / ".config" / "vormaline"}) {
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  struct stat st;
  ASSERT_EQ(::stat(home.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0751u);  // an existing folder is left as it is
#endif

  // The user's own file is never overwritten by the seed.
  WriteBytes(place.file, "mine");
  EXPECT_FALSE(PrepareSettingsPlace(place));
  EXPECT_EQ(ReadBytes(place.file), "mine");
  EXPECT_EQ(Entries(program.path()), std::set<std::string>{kName.string()});
  EXPECT_EQ(Entries(place.file.parent_path()), std::set<std::string>{kName.string()});
}

// A first start in the user's folder: the administrator's values when there
// is a file beside the program, the built-in seeds otherwise.
TEST(PrepareSettingsPlace, FirstStartShowsTheAdministratorsValues) {
  TempFolder program, config;
  const std::string motto = "\xB9\xDC\xC0\xED";  // 管理
  WriteBytes(program.path() / kName, "[\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7]\r\n\xD7\xDA\xD6\xBC=" +
                                         motto + "\r\n");  // [赛事说明] 宗旨=管理
  for (const bool withSeed : {true, false}) {
    SCOPED_TRACE(withSeed ? "administrator's file" : "built-in seeds");
    const SettingsPlace place{config.path() / (withSeed ? "a" : "b") / kName,
                              withSeed ? program.path() / kName : "", false};
    ASSERT_FALSE(PrepareSettingsPlace(place));
    SettingsFile file(place.file);
    SeedDefaults(file);
    const WorkingState state = LoadLastState(file);
    if (withSeed) {
      EXPECT_EQ(state.fields.motto, motto);
      EXPECT_TRUE(state.firstRoster.empty());
    } else {
      EXPECT_EQ(state.fields.firstClan, "Yarrox");
      EXPECT_EQ(state.firstRoster.size(), 5u);
    }
  }
}

TEST(PrepareSettingsPlace, FileBesideTheProgramNeedsNothing) {
  TempFolder program;
  EXPECT_FALSE(PrepareSettingsPlace({program.path() / kName, "", true}));
  EXPECT_TRUE(std::filesystem::is_empty(program.path()));
}

// ---- a program started from the temporary folder ------------------------------

// Explorer runs a program inside a zip from a copy in the temporary folder,
// which it deletes later: a file kept beside that copy would be lost. Such a
// copy keeps its file in the user's folder, though it may write beside itself.
struct PassingCase {
  const char* name;
  const char* programBelowTemp;  // nullptr: the program is elsewhere
  bool upperCaseTemp;            // the temporary folder spelt in other case
  bool expectBeside;
  bool besideTemp;  // in a folder whose name begins with the temporary one's
};

class TemporaryProgramFolder : public ::testing::TestWithParam<PassingCase> {};

TEST_P(TemporaryProgramFolder, KeepsItsFileInTheUsersFolder) {
  const PassingCase& c = GetParam();
  TempFolder temp, elsewhere, appData;
  std::filesystem::path program = elsewhere.path() / "vormaline-1.0";
  if (c.programBelowTemp) program = temp.path() / c.programBelowTemp;
  const std::filesystem::path sibling = temp.path().native() + std::filesystem::path("2").native();
  if (c.besideTemp) program = sibling / "vormaline-1.0";
  std::filesystem::create_directories(program);
  struct RemoveSibling {
    const std::filesystem::path& path;
    ~RemoveSibling() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeSibling{sibling};
  ASSERT_TRUE(platform::MayKeepFileAt(program / kName));

  SettingsEnvironment env;
  env.appData = appData.path();
  env.temporaryFolder = temp.path();
  if (c.upperCaseTemp) {
    std::wstring upper = temp.path().wstring();
    for (wchar_t& ch : upper) ch = wchar_t(std::towupper(ch));
    env.temporaryFolder = upper;
  }
  const SettingsPlace place = ChooseSettingsPlace(program, env);
  if (c.expectBeside) {
    EXPECT_EQ(place.file, program / kName);
    EXPECT_TRUE(place.besideProgram);
  } else {
    EXPECT_EQ(place.file, appData.path() / kAppDataFolderName / kName);
    EXPECT_FALSE(place.besideProgram);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TemporaryProgramFolder,
    ::testing::Values(PassingCase{"UnpackedBelowTemp", "Temp1$_vormaline.zip/vormaline-1.0", false,
                                  false, false},
                      PassingCase{"TempItself", ".", false, false, false},
                      PassingCase{"Elsewhere", nullptr, false, true, false},
#ifdef _WIN32
                      // Windows compares names without case.
                      PassingCase{"TempSpeltInOtherCase", "x/vormaline-1.0", true, false, false},
#endif
                      // A sibling whose name begins with the temporary folder's is not inside it.
                      PassingCase{"SiblingWithLongerName", nullptr, false, true, true}),
    [](const ::testing::TestParamInfo<PassingCase>& info) { return info.param.name; });

#ifdef _WIN32
TEST(SettingsEnvironment, TemporaryFolderIsTheSystemsInItsLongForm) {
  const SettingsEnvironment env = SettingsEnvironment::FromProcess();
  ASSERT_FALSE(env.temporaryFolder.empty());
  EXPECT_TRUE(std::filesystem::is_directory(env.temporaryFolder));
  EXPECT_EQ(env.temporaryFolder.wstring().find(L'~'), std::wstring::npos);
}
#endif

#ifndef _WIN32
TEST(PrepareSettingsPlace, UnreadableSeedLeavesNoFile) {
  if (Root()) GTEST_SKIP() << "root reads every file; proven in the _as_user run";
  TempFolder program, config;
  WriteBytes(program.path() / kName, "[s]\r\n");
  ::chmod((program.path() / kName).c_str(), 0);
  const SettingsPlace place{config.path() / "vormaline" / kName, program.path() / kName, false};
  EXPECT_EQ(PrepareSettingsPlace(place), std::errc::permission_denied);
  EXPECT_FALSE(std::filesystem::exists(place.file));
}
#endif

}  // namespace
}  // namespace vormaline
