// Seeding, loading and saving the working state through the settings file.

#include "settings/workingstate.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "settings/settingskeys.h"
#include "support/files.h"
#include "support/keptbytes.h"

namespace vormaline {
namespace {

using test::Fixture;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const std::string kPresetHeader = "[\xCD\xC6\xBC\xF6\xC9\xE8\xD6\xC3]\r\n";  // [推荐设置]
const std::string kStateHeader = "[\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7]\r\n";   // [赛事说明]

// The file a first start writes, and its 推荐设置 part.
std::string SeededFile() { return Fixture("seeded_settings.ini"); }
std::string SeededPreset() {
  const std::string seeded = SeededFile();
  return seeded.substr(0, seeded.find(kStateHeader));
}

// The seven seeded fields, as the last state and as the preset.
EventFields SeedFields() {
  EventFields fields = test::SeededSheet();
  fields.time.clear();
  return fields;
}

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
  TempFolder dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  EXPECT_EQ(ReadBytes(dir.settings()), SeededFile());
}

// The bytes a save gives on files of every shape equal what saving item by
// item gave (the fixtures were made so): line ends of one kind, byte-order
// marks, twin sections and keys, missing keys, a file without 赛事说明.
class SaveOnFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveOnFixture, GivesTheItemByItemBytes) {
  const std::string name = GetParam();
  TempFolder dir;
  WriteBytes(dir.settings(), Fixture("settings/" + name + ".ini"));
  SettingsFile file(dir.settings());
  WorkingState state;
  state.fields = {"\xD0\xC2", " r ", "v=1", "", "o", "A", "B", ""};  // 新
  state.firstRoster = {"\xBC\xD7", "", "\xB1\xFB"};                  // 甲, 丙
  ASSERT_FALSE(SaveState(file, state));
  EXPECT_EQ(ReadBytes(dir.settings()), Fixture("settings/" + name + ".saved.ini"));
}

INSTANTIATE_TEST_SUITE_P(Settings, SaveOnFixture,
                         ::testing::Values("lf_only", "cr_only", "utf8_bom", "utf16le_bom",
                                           "duplicate_sections", "missing_keys", "preset_only"));

TEST(SeedDefaults, AnyExistingEntryIsLeftAlone) {
  TempFolder dir;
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
  TempFolder dir;
  SettingsFile file(dir.settings());
  SeedDefaults(file);
  const WorkingState state = LoadLastState(file);
  EXPECT_EQ(state.fields, SeedFields());
  EXPECT_EQ(RosterBoxText(state.firstRoster), test::SeededSheet().firstRoster);
  EXPECT_EQ(RosterBoxText(state.secondRoster), test::SeededSheet().secondRoster);
  EXPECT_EQ(LoadPreset(file), SeedFields());
}

TEST(LoadLastState, MissingItemsReadEmpty) {
  TempFolder dir;
  SettingsFile file(dir.settings());
  const EventFields empty;
  for (const std::string& content :
       {std::string(), SeededPreset(), kStateHeader + kKeys[2] + "=x\r\n"}) {
    WriteBytes(dir.settings(), content);
    const WorkingState state = LoadLastState(file);
    EXPECT_EQ(state.fields.venue, content.starts_with(kStateHeader) ? "x" : "");
    EXPECT_EQ(state.fields.motto, "");
    EXPECT_TRUE(state.firstRoster.empty());
    EXPECT_TRUE(state.secondRoster.empty());
  }
  // Without 推荐设置 the preset is all empty.
  EXPECT_EQ(LoadPreset(file), empty);
}

// A save writes 赛事说明 and nothing else, whatever it starts from.
struct StartCase {
  const char* name;
  std::optional<std::string> before;  // none: the file was deleted while the program ran
  std::string after;
};

class SaveFrom : public ::testing::TestWithParam<StartCase> {};

TEST_P(SaveFrom, WritesOnlyTheStateSection) {
  const StartCase& c = GetParam();
  TempFolder dir;
  SettingsFile file(dir.settings());
  if (c.before) WriteBytes(dir.settings(), *c.before);
  EXPECT_FALSE(SaveState(file, SmallState()));
  EXPECT_EQ(ReadBytes(dir.settings()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SaveFrom,
    ::testing::Values(StartCase{"Seeded", SeededFile(), SeededPreset() + SmallStateSection()},
                      StartCase{"PresetOnly", SeededPreset(), SeededPreset() + SmallStateSection()},
                      StartCase{"FileDeleted", std::nullopt, SmallStateSection()}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// The rosters go into the file without their stored form being built first;
// the bytes are still those of writing each item, rosters as EncodeRoster
// gives them, one after another.
// Read, then saved: the file keeps every byte, whatever a field or a roster
// member holds, and the roster box's text carries the members' bytes.
TEST(SaveState, WhatWasReadIsSavedAsItWasRead) {
  for (const test::KeptBytes& kept : test::KeptByteSequences()) {
    SCOPED_TRACE(kept.name);
    const std::string& f = kept.bytes;
    const std::string b = kept.member ? f : f + ".";
    std::string content = kPresetHeader + kKeys[0] + "=" + f + "\r\n" + kStateHeader;
    for (int i = 0; i < 7; ++i) content += kKeys[i] + "=" + f + "\r\n";
    content += kKeys[7] + "=" + b + "|x|" + b + "|\r\n";
    content += kKeys[8] + "=" + b + "|\r\n";
    TempFolder dir;
    WriteBytes(dir.settings(), content);
    SettingsFile file(dir.settings());
    const WorkingState state = LoadLastState(file);
    EXPECT_EQ(state.fields.motto, f);
    EXPECT_EQ(state.fields.secondClan, f);
    EXPECT_EQ(LoadPreset(file).motto, f);
    EXPECT_EQ(state.firstRoster, (Roster{b, "x", b}));
    EXPECT_EQ(state.secondRoster, (Roster{b}));
    EXPECT_EQ(RosterBoxText(state.firstRoster), b + "\r\nx\r\n" + b + "\r\n");
    EXPECT_EQ(RosterFromBoxText(RosterBoxText(state.firstRoster)), state.firstRoster);
    ASSERT_FALSE(SaveState(file, state));
    EXPECT_EQ(ReadBytes(dir.settings()), content);
  }
}

TEST(SaveState, RostersGiveTheBytesOfTheirStoredForm) {
  const MatchSheet tricky = test::TrickyNamesSheet();
  WorkingState state;
  state.fields = tricky;
  state.fields.time.clear();
  state.firstRoster = RosterFromBoxText(tricky.firstRoster);
  state.secondRoster = {" lead", "a\rb", "c\nd", "\"q", "", "\xB5\x7C"};
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(), std::optional(SeededFile()),
        std::optional<std::string>(kStateHeader + kKeys[7] + "= x| \r\n")}) {
    TempFolder saved, oneByOne;
    if (before) {
      WriteBytes(saved.settings(), *before);
      WriteBytes(oneByOne.settings(), *before);
    }
    SettingsFile file(saved.settings());
    ASSERT_FALSE(SaveState(file, state));
    SettingsFile items(oneByOne.settings());
    const std::string values[] = {state.fields.motto,
                                  state.fields.rules,
                                  state.fields.venue,
                                  state.fields.password,
                                  state.fields.organizer,
                                  state.fields.firstClan,
                                  state.fields.secondClan,
                                  SettingsFile::EncodeRoster(state.firstRoster),
                                  SettingsFile::EncodeRoster(state.secondRoster)};
    for (int i = 0; i < 9; ++i)
      ASSERT_FALSE(items.WriteItem(settingskeys::kStateSection, kKeys[i], values[i]));
    EXPECT_EQ(ReadBytes(saved.settings()), ReadBytes(oneByOne.settings()));
    // Saving the same state again leaves the file as it is.
    const std::string bytes = ReadBytes(saved.settings());
    ASSERT_FALSE(SaveState(file, state));
    EXPECT_EQ(ReadBytes(saved.settings()), bytes);
  }
}

TEST(SaveState, ReportsTheReasonItFailed) {
  TempFolder dir;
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
  TempFolder dir;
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

TEST(SaveState, LongRosterComesBackWhole) {
  TempFolder dir;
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
  TempFolder dir;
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
  TempFolder dir;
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
  const std::string seeded = SeededFile();
  const std::string secondClan = SeedFields().secondClan;
  for (int round = 0; round < 10; ++round) {
    TempFolder dir;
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
        ::_exit(LoadLastState(file).fields.secondClan == secondClan &&
                        ReadBytes(dir.settings()) == seeded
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
