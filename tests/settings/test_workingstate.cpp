// Seeding, loading and saving the working state through the settings file.

#include "settings/workingstate.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "support/files.h"
#include "tempdir.h"

namespace vormaline {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// clang-format off
const std::string kPresetHeader = "[\xCD\xC6\xBC\xF6\xC9\xE8\xD6\xC3]\r\n";  // [推荐设置]
const std::string kStateHeader = "[\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7]\r\n";   // [赛事说明]
const std::string kSeedFieldLines =
    "\xD7\xDA\xD6\xBC=\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,\xB1\xC8\xC8\xFC\xB5\xDA\xB6\xFE,\xC7\xD0\xB4\xE8\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7\r\n"
    "\xB9\xE6\xD4\xF2=5\xBE\xD6" "3\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE\xC8\xB8\xCB\xD7\xEE\xB6\xE0\xC8\xC3" "3\xB4\xCE\r\n"
    "\xB5\xD8\xB5\xE3=\xCB\xB9\xC5\xB5\xBF\xCB" "3\xC7\xF8" "80\xB7\xBF\xBC\xE4,100\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8\r\n"
    "\xC3\xDC\xC2\xEB=5937\r\n"
    "\xD7\xE9\xD6\xAF\xD5\xDF=\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF\r\n"
    "\xBC\xD2\xD7\xE5" "1=Yarrox\r\n"
    "\xBC\xD2\xD7\xE5" "2=\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5\r\n";
const std::string kSeedRosterLines =
    "\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1=\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1|\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA|\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6|\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF|\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4\r\n"
    "\xD2\xD2\xB7\xBD\xB3\xC9\xD4\xB1=\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1|\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA|\xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6\r\n";
const std::string kSeededFile = kPresetHeader + kSeedFieldLines + kStateHeader + kSeedFieldLines + kSeedRosterLines;

const EventFields kSeedFields{
    "\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,\xB1\xC8\xC8\xFC\xB5\xDA\xB6\xFE,\xC7\xD0\xB4\xE8\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7",
    "5\xBE\xD6" "3\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE\xC8\xB8\xCB\xD7\xEE\xB6\xE0\xC8\xC3" "3\xB4\xCE",
    "\xCB\xB9\xC5\xB5\xBF\xCB" "3\xC7\xF8" "80\xB7\xBF\xBC\xE4,100\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8",
    "5937",
    "\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF",
    "Yarrox",
    "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5",
    ""};
// clang-format on

// Keys 宗旨 规则 地点 密码 组织者 家族1 家族2 甲方成员 乙方成员, for expected lines.
const std::string kKeys[] = {"\xD7\xDA\xD6\xBC",
                             "\xB9\xE6\xD4\xF2",
                             "\xB5\xD8\xB5\xE3",
                             "\xC3\xDC\xC2\xEB",
                             "\xD7\xE9\xD6\xAF\xD5\xDF",
                             "\xBC\xD2\xD7\xE5"
                             "1",
                             "\xBC\xD2\xD7\xE5"
                             "2",
                             "\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1",
                             "\xD2\xD2\xB7\xBD\xB3\xC9\xD4\xB1"};

void ExpectFields(const EventFields& actual, const EventFields& expected) {
  EXPECT_EQ(actual.motto, expected.motto);
  EXPECT_EQ(actual.rules, expected.rules);
  EXPECT_EQ(actual.venue, expected.venue);
  EXPECT_EQ(actual.password, expected.password);
  EXPECT_EQ(actual.organizer, expected.organizer);
  EXPECT_EQ(actual.firstClan, expected.firstClan);
  EXPECT_EQ(actual.secondClan, expected.secondClan);
}

WorkingState SmallState() {
  return {{"m", "r", "v", "p", "o", "A", "B", ""}, {"a1", "", "a3"}, {}};
}

// The 赛事说明 section SmallState() is saved as.
std::string SmallStateSection() {
  const char* values[] = {"m", "r", "v", "p", "o", "A", "B", "a1||a3|", ""};
  std::string section = kStateHeader;
  for (int i = 0; i < 9; ++i) section.append(kKeys[i]).append("=").append(values[i]).append("\r\n");
  return section;
}

TEST(SeedDefaults, FirstStartWritesBothSectionsInOrder) {
  TempDir dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  EXPECT_EQ(ReadBytes(dir.settings()), kSeededFile);
  EXPECT_EQ(ReadBytes(dir.settings()), test::Fixture("seeded_settings.ini"));
}

// The bytes a save gives on files of every shape equal what saving item by
// item gave (the fixtures were made so): line ends of one kind, byte-order
// marks, twin sections and keys, missing keys, a file without 赛事说明.
class SaveOnFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveOnFixture, GivesTheItemByItemBytes) {
  const std::string name = GetParam();
  TempDir dir;
  WriteBytes(dir.settings(), test::Fixture("settings/" + name + ".ini"));
  SettingsFile file(dir.settings());
  WorkingState state;
  state.fields = {"\xD0\xC2", " r ", "v=1", "", "o", "A", "B", ""};  // 新
  state.firstRoster = {"\xBC\xD7", "", "\xB1\xFB"};                  // 甲, 丙
  ASSERT_FALSE(SaveState(file, state));
  EXPECT_EQ(ReadBytes(dir.settings()), test::Fixture("settings/" + name + ".saved.ini"));
}

INSTANTIATE_TEST_SUITE_P(Settings, SaveOnFixture,
                         ::testing::Values("lf_only", "cr_only", "utf8_bom", "utf16le_bom",
                                           "duplicate_sections", "missing_keys", "preset_only"));

TEST(SeedDefaults, AnyExistingEntryIsLeftAlone) {
  TempDir dir;
  SettingsFile file(dir.settings());
  for (const std::string& content : {std::string(), kPresetHeader, std::string("junk")}) {
    WriteBytes(dir.settings(), content);
    SeedDefaults(file);
    EXPECT_EQ(ReadBytes(dir.settings()), content);
  }
  std::filesystem::remove(dir.settings());
  std::filesystem::create_directory(dir.settings());
  SeedDefaults(file);
  EXPECT_TRUE(std::filesystem::is_empty(dir.settings()));

  SettingsFile nowhere(dir.path() / "gone" / "x.ini");
  SeedDefaults(nowhere);  // goes on silently
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

TEST(LoadLastState, ShowsTheSeedsAfterFirstStart) {
  TempDir dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  const WorkingState state = LoadLastState(file);
  ExpectFields(state.fields, kSeedFields);
  EXPECT_EQ(RosterBoxText(state.firstRoster),
            "\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"
            "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"
            "\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6\r\n"
            "\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF\r\n"
            "\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4\r\n");
  EXPECT_EQ(RosterBoxText(state.secondRoster),
            "\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"
            "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"
            "\xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6\r\n");
  ExpectFields(LoadPreset(file), kSeedFields);
}

TEST(LoadLastState, MissingItemsReadEmpty) {
  TempDir dir;
  SettingsFile file(dir.settings());
  const EventFields empty;
  for (const std::string& content :
       {std::string(), kPresetHeader + kSeedFieldLines, kStateHeader + kKeys[2] + "=x\r\n"}) {
    WriteBytes(dir.settings(), content);
    const WorkingState state = LoadLastState(file);
    EXPECT_EQ(state.fields.venue, content.starts_with(kStateHeader) ? "x" : "");
    EXPECT_EQ(state.fields.motto, "");
    EXPECT_TRUE(state.firstRoster.empty());
    EXPECT_TRUE(state.secondRoster.empty());
  }
  // Without 推荐设置 the preset is all empty.
  ExpectFields(LoadPreset(file), empty);
}

TEST(SaveState, AppendsStateAfterPresetOnly) {
  TempDir dir;
  SettingsFile file(dir.settings());
  WriteBytes(dir.settings(), kPresetHeader + kSeedFieldLines);
  EXPECT_FALSE(SaveState(file, SmallState()));
  EXPECT_EQ(ReadBytes(dir.settings()), kPresetHeader + kSeedFieldLines + SmallStateSection());
}

TEST(SaveState, RecreatesDeletedFileWithStateOnly) {
  TempDir dir;
  SettingsFile file(dir.settings());
  EXPECT_FALSE(SaveState(file, SmallState()));
  EXPECT_EQ(ReadBytes(dir.settings()), SmallStateSection());
  ExpectFields(LoadPreset(file), EventFields{});
}

TEST(SaveState, RewritesOnlyTheStateSection) {
  TempDir dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  EXPECT_FALSE(SaveState(file, SmallState()));
  EXPECT_EQ(ReadBytes(dir.settings()), kPresetHeader + kSeedFieldLines + SmallStateSection());
}

TEST(SaveState, ReportsTheReasonItFailed) {
  TempDir dir;
  std::filesystem::create_directory(dir.settings());
  SettingsFile folder(dir.settings());
  EXPECT_EQ(SaveState(folder, SmallState()), std::errc::is_a_directory);
  SettingsFile nowhere(dir.path() / "gone" / "x.ini");
  EXPECT_EQ(SaveState(nowhere, SmallState()), std::errc::no_such_file_or_directory);
}

struct BoxCase {
  const char* name;
  std::string typed;
  std::string loaded;
};

class RosterBoxRoundTrip : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RosterBoxRoundTrip, SaveThenLoad) {
  const BoxCase& c = GetParam();
  TempDir dir;
  SettingsFile file(dir.settings());
  WorkingState state;
  state.firstRoster = RosterFromBoxText(c.typed);
  state.secondRoster = RosterFromBoxText("x\r\n" + c.typed);
  ASSERT_FALSE(SaveState(file, state));
  const WorkingState loaded = LoadLastState(file);
  EXPECT_EQ(RosterBoxText(loaded.firstRoster), c.loaded);
  EXPECT_EQ(RosterBoxText(loaded.secondRoster), "x\r\n" + c.loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RosterBoxRoundTrip,
    ::testing::Values(BoxCase{"Empty", "", ""}, BoxCase{"Lines", "a\r\nb\r\n", "a\r\nb\r\n"},
                      BoxCase{"EmptyLineBetween", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
                      BoxCase{"EmptyLastLine", "a\r\n\r\n", "a\r\n\r\n"},
                      BoxCase{"NoFinalLineEnd", "a\r\nb", "a\r\nb\r\n"},
                      BoxCase{"PipeSplitsName", "a|b\r\n", "a\r\nb\r\n"},
                      BoxCase{"BlanksKept", "  a \r\n\tb  \r\n", "  a \r\n\tb  \r\n"},
                      BoxCase{"QuotedMember", "\"a\"\r\n", "\"a\"\r\n"},
                      BoxCase{"PipeTrailByte",
                              "\xB5\x7C\r\n\xB5\x7C"
                              "c\r\n",
                              "\xB5\x7C\r\n\xB5\x7C"
                              "c\r\n"},
                      BoxCase{"LoneLineEndsStay", "a\rb\nc\r\n", "a b c\r\n"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST(SaveState, FieldsComeBackAsTyped) {
  TempDir dir;
  SettingsFile file(dir.settings());
  WorkingState state;
  state.fields = {" padded ", "\"quoted\"", "'single'", "   ", "a = b", "", "\t", ""};
  ASSERT_FALSE(SaveState(file, state));
  ExpectFields(LoadLastState(file).fields, state.fields);
}

TEST(SaveState, LongRosterComesBackWhole) {
  TempDir dir;
  SettingsFile file(dir.settings());
  WorkingState state;
  for (int i = 0; i < 20000; ++i) state.firstRoster.push_back("\xB3\xC9" + std::to_string(i));
  ASSERT_FALSE(SaveState(file, state));
  EXPECT_EQ(LoadLastState(file).firstRoster, state.firstRoster);
}

// ---- several processes -------------------------------------------------------

// These fork; on Windows the store's own many-process tests (test_settingsfile)
// start their children instead.
#ifndef _WIN32

// A state with rosters long enough that a save takes a while.
WorkingState BigState(char tag) {
  WorkingState state;
  state.fields = {std::string(1, tag), "r", "v", "p", "o", "A", std::string(2, tag), ""};
  for (int i = 0; i < 3000; ++i) {
    state.firstRoster.push_back(std::to_string(i) + tag + tag);
    state.secondRoster.push_back(std::to_string(i) + tag);
  }
  return state;
}

bool SameState(const WorkingState& a, const WorkingState& b) {
  return a.fields.motto == b.fields.motto && a.fields.secondClan == b.fields.secondClan &&
         a.firstRoster == b.firstRoster && a.secondRoster == b.secondRoster;
}

// A copy killed at any moment of a save leaves the state wholly old or wholly
// new, and what a killed save leaves behind never spoils a later one.
TEST(SaveStateCrash, KilledSaveLeavesOldOrNewState) {
  TempDir dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  const WorkingState states[2] = {BigState('a'), BigState('b')};
  ASSERT_FALSE(SaveState(file, states[0]));
  const std::string bytesA = ReadBytes(dir.settings());
  ASSERT_FALSE(SaveState(file, states[1]));
  const std::string bytesB = ReadBytes(dir.settings());

  std::mt19937 random(2024);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  for (int attempt = 0; attempt < 40; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int turn = 0;; turn ^= 1) SaveState(file, states[turn]);
    }
    // The kill is the fault: it lands at a random moment of the saves.
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string bytes = ReadBytes(dir.settings());
    ASSERT_TRUE(bytes == bytesA || bytes == bytesB) << "attempt " << attempt;
  }
  ASSERT_FALSE(SaveState(file, states[0]));
  EXPECT_EQ(ReadBytes(dir.settings()), bytesA);
}

// Two copies closing at once: every reading in between, and the end, shows
// one state whole, never half of each.
TEST(SaveStateConcurrency, TwoSaversLeaveOneStateWhole) {
  TempDir dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  const WorkingState seeded = LoadLastState(file);
  const WorkingState states[2] = {BigState('a'), BigState('b')};
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) != 0) ::_exit(3);
      int failures = 0;
      for (int i = 0; i < 15; ++i) failures += SaveState(file, states[c]) ? 1 : 0;
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  ::close(start[0]);
  ::close(start[1]);  // both start now
  int running = 2, readings = 0;
  while (running > 0) {
    const WorkingState now = LoadLastState(file);
    ++readings;
    ASSERT_TRUE(SameState(now, seeded) || SameState(now, states[0]) || SameState(now, states[1]))
        << "reading " << readings;
    for (pid_t& child : children) {
      int status = 0;
      if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        child = 0;
        --running;
      }
    }
  }
  const WorkingState last = LoadLastState(file);
  EXPECT_TRUE(SameState(last, states[0]) || SameState(last, states[1]));
}

// Copies starting at once: each sees the seeded file whole.
TEST(SeedDefaultsConcurrency, CopiesStartingAtOnceAllSeeWholeSeeds) {
  for (int round = 0; round < 10; ++round) {
    TempDir dir;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[3];
    for (pid_t& child : children) {
      child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(start[1]);
        char go;
        if (::read(start[0], &go, 1) != 0) ::_exit(3);
        SettingsFile file(dir.settings());
        SeedDefaults(file);
        ::_exit(LoadLastState(file).fields.secondClan == kSeedFields.secondClan &&
                        ReadBytes(dir.settings()) == kSeededFile
                    ? 0
                    : 1);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
  }
}
#endif

}  // namespace
}  // namespace vormaline
