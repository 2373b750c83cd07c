// Seeding, loading and saving the working state through the settings file.

#include "settings/workingstate.h"

#include <gtest/gtest.h>

#include <string>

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

WorkingState SmallState() { return {{"m", "r", "v", "p", "o", "A", "B", ""}, {"a1", "", "a3"}, {}}; }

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
}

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

TEST(SaveState, ReportsTheFirstFailure) {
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

}  // namespace
}  // namespace vormaline
