// Where the settings file lives, and its first-start preparation.

#include "settings/location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "settings/workingstate.h"
#include "support/files.h"

namespace vormaline {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::filesystem::path kName = u8"配置文件.ini";

// Root may create files in any folder, so for root the program's folder is
// always writable, and its file stays beside the program.
bool Root() { return ::geteuid() == 0; }

std::set<std::string> Entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

enum class Expect { kBeside, kXdg, kHomeConfig };

struct PlaceCase {
  const char* name;
  bool programFolderWritable;
  bool administratorsFile;
  std::optional<std::string> xdg;   // "<abs>" stands for an absolute folder
  std::optional<std::string> home;  // likewise
  Expect expect;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, ChoosesTheFile) {
  const PlaceCase& c = GetParam();
  TempFolder program, config, home;
  if (c.administratorsFile) WriteBytes(program.path() / kName, "[s]\r\n");
  auto resolve = [](const std::optional<std::string>& v, const std::filesystem::path& abs) {
    return v && *v == "<abs>" ? std::optional<std::string>(abs.string()) : v;
  };
  const SettingsEnvironment env{resolve(c.xdg, config.path()), resolve(c.home, home.path())};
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
    case Expect::kXdg:
      EXPECT_EQ(place.file, config.path() / "vormaline" / kName);
      break;
    case Expect::kHomeConfig:
      EXPECT_EQ(place.file, home.path() / ".config" / "vormaline" / kName);
      break;
  }
  if (expect != Expect::kBeside) {
    EXPECT_FALSE(place.besideProgram);
    EXPECT_EQ(place.seed, c.administratorsFile ? program.path() / kName : "");
  }
  // Deciding creates nothing.
  EXPECT_TRUE(std::filesystem::is_empty(config.path()));
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Placement,
    ::testing::Values(
        PlaceCase{"WritableFolder", true, false, "<abs>", "<abs>", Expect::kBeside},
        PlaceCase{"WritableFolderWithFile", true, true, std::nullopt, "<abs>", Expect::kBeside},
        PlaceCase{"XdgAbsolute", false, false, "<abs>", "<abs>", Expect::kXdg},
        PlaceCase{"XdgUnset", false, false, std::nullopt, "<abs>", Expect::kHomeConfig},
        PlaceCase{"XdgRelative", false, false, "relative/config", "<abs>", Expect::kHomeConfig},
        PlaceCase{"XdgEmpty", false, false, "", "<abs>", Expect::kHomeConfig},
        PlaceCase{"AdministratorsFileSeeds", false, true, std::nullopt, "<abs>",
                  Expect::kHomeConfig},
        PlaceCase{"AdministratorsFileSeedsXdg", false, true, "<abs>", "<abs>", Expect::kXdg},
        // Without a home to go to, the file stays beside the program, where
        // saving fails and says so.
        PlaceCase{"NoHome", false, false, std::nullopt, std::nullopt, Expect::kBeside},
        PlaceCase{"RelativeHome", false, false, std::nullopt, "home", Expect::kBeside}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST(PrepareSettingsPlace, CreatesPrivateFoldersAndCopiesTheSeedByteForByte) {
  TempFolder program, home;
  // Bytes no editor would keep: no final line end, a lone CR, a NUL.
  const std::string seed("[\xCD\xC6]\r\nk=\xB5\x7C\rx\0y", 14);
  WriteBytes(program.path() / kName, seed);
  ::chmod(home.path().c_str(), 0751);
  const SettingsPlace place{home.path() / ".config" / "vormaline" / kName, program.path() / kName,
                            false};
  EXPECT_FALSE(PrepareSettingsPlace(place));
  EXPECT_EQ(ReadBytes(place.file), seed);
  for (const auto& dir : {home.path() / ".config", home.path() / ".config" / "vormaline"}) {
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  struct stat st;
  ASSERT_EQ(::stat(home.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0751u);  // an existing folder is left as it is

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

TEST(PrepareSettingsPlace, UnreadableSeedLeavesNoFile) {
  if (Root()) GTEST_SKIP() << "root reads every file; proven in the _as_user run";
  TempFolder program, config;
  WriteBytes(program.path() / kName, "[s]\r\n");
  ::chmod((program.path() / kName).c_str(), 0);
  const SettingsPlace place{config.path() / "vormaline" / kName, program.path() / kName, false};
  EXPECT_EQ(PrepareSettingsPlace(place), std::errc::permission_denied);
  EXPECT_FALSE(std::filesystem::exists(place.file));
}

}  // namespace
}  // namespace vormaline
