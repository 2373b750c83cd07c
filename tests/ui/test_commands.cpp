#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "settings/settingsfile.h"
#include "support/fakes.h"
#include "support/files.h"
#include "ui/addresses.h"
#include "ui/commands.h"
#include "ui/windowstate.h"

namespace vormaline {
namespace {

using Texts = std::vector<std::pair<Box, std::string>>;

// A settings file whose two sections differ from each other, from the seeds
// and from what the tests type. The stored rosters end with "|", as after a close.
std::string FixtureFile() { return test::Fixture("commands_settings.ini"); }

// What the boxes hold before each click: none of it is in the settings file.
const Texts kTyped = {
    {Box::Motto, "t1"},       {Box::Rules, "t2"},        {Box::Venue, "t3"},
    {Box::Time, "t4"},        {Box::Password, "t5"},     {Box::Organizer, "t6"},
    {Box::FirstClan, "t7"},   {Box::SecondClan, "t8"},   {Box::FirstRoster, "x\r\ny\r\n"},
    {Box::SecondRoster, "z"}, {Box::Output, "my notes"},
};

const Texts kPresetFields = {{Box::Motto, "pmotto"},     {Box::Rules, "prules"},
                             {Box::Venue, "pvenue"},     {Box::Password, "ppass"},
                             {Box::Organizer, "porg"},   {Box::FirstClan, "pclan1"},
                             {Box::SecondClan, "pclan2"}};

const Texts kStateFieldsAndRosters = {{Box::Motto, "\xD3\xD1\xD2\xEA"},
                                      {Box::Rules, "srules"},
                                      {Box::Venue, "svenue"},
                                      {Box::Password, "spass"},
                                      {Box::Organizer, "sorg"},
                                      {Box::FirstClan, "sclan1"},
                                      {Box::SecondClan, "sclan2"},
                                      {Box::FirstRoster, "a1\r\n\r\na3\r\n"},
                                      {Box::SecondRoster, "b1\r\nb2\r\n"}};

using B = Button;
const std::vector<Button> kPairs = {B::RestoreMotto, B::RestoreRules, B::RestoreVenue,
                                    B::ClearMotto,   B::ClearRules,   B::ClearVenue,
                                    B::Preset,       B::LastState};
const std::vector<Button> kStartShown = {B::ClearMotto, B::ClearRules, B::ClearVenue, B::Preset};

struct ClickCase {
  const char* name;
  std::vector<Button> before;  // clicks that bring the pairs into the state
  Button button;
  Texts changed;              // boxes that end different from kTyped
  std::vector<Button> shown;  // visible buttons of the four pairs
};

const ClickCase kClickCases[] = {
    {"motto clear",
     {},
     B::ClearMotto,
     {{Box::Motto, ""}},
     {B::RestoreMotto, B::ClearRules, B::ClearVenue, B::Preset}},
    {"motto restore gives the saved value",
     {B::ClearMotto},
     B::RestoreMotto,
     {{Box::Motto, "\xD3\xD1\xD2\xEA"}},
     kStartShown},
    {"rules clear",
     {},
     B::ClearRules,
     {{Box::Rules, ""}},
     {B::ClearMotto, B::RestoreRules, B::ClearVenue, B::Preset}},
    {"rules restore", {B::ClearRules}, B::RestoreRules, {{Box::Rules, "srules"}}, kStartShown},
    {"venue clear",
     {},
     B::ClearVenue,
     {{Box::Venue, ""}},
     {B::ClearMotto, B::ClearRules, B::RestoreVenue, B::Preset}},
    {"venue restore", {B::ClearVenue}, B::RestoreVenue, {{Box::Venue, "svenue"}}, kStartShown},
    {"recommend",
     {},
     B::Preset,
     kPresetFields,
     {B::ClearMotto, B::ClearRules, B::ClearVenue, B::LastState}},
    {"recommend keeps the rows' buttons",
     {B::ClearMotto, B::ClearRules, B::ClearVenue},
     B::Preset,
     kPresetFields,
     {B::RestoreMotto, B::RestoreRules, B::RestoreVenue, B::LastState}},
    {"last state", {B::Preset}, B::LastState, kStateFieldsAndRosters, kStartShown},
    {"last state keeps the rows' buttons",
     {B::ClearMotto, B::Preset},
     B::LastState,
     kStateFieldsAndRosters,
     {B::RestoreMotto, B::ClearRules, B::ClearVenue, B::Preset}},
    {"refresh",
     {},
     B::Refresh,
     {{Box::Time,
       "2024\xC4\xEA"
       "3\xD4\xC2"
       "5\xC8\xD5 8\xB5\xE3"
       "7\xB7\xD6"}},
     kStartShown},
    {"copy changes no box", {}, B::Copy, {}, kStartShown},
    {"visit changes no box", {}, B::Visit, {}, kStartShown},
};

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // The file as the fixture has it and a window as the start-up leaves it.
  void Fresh() {
    window_ = fakes::FakeWindow();
    test::WriteBytes(path_, FixtureFile());
    // The buttons as the start-up leaves them.
    for (Button hidden : {B::RestoreVenue, B::RestoreRules, B::RestoreMotto, B::LastState}) {
      window_.SetShown(hidden, false);
    }
  }

  // A user can only click what is shown.
  void Click(Button button) {
    ASSERT_TRUE(window_.Shown(button)) << NumberOf(button);
    RunCommand(button, window_, settings_, fakes_.services);
  }

  void TypeEverywhere() {
    for (const auto& [box, text] : kTyped) window_.SetText(box, text);
  }

  test::TempFolder folder_;
  std::filesystem::path path_ = folder_.settings();
  SettingsFile settings_{path_};
  fakes::FakeServices fakes_;
  fakes::FakeWindow window_;
};

TEST_F(CommandsTest, EachClickFromEachPairState) {
  for (const ClickCase& c : kClickCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    for (Button button : c.before) Click(button);
    TypeEverywhere();
    const std::string fileBefore = test::ReadBytes(path_);

    Click(c.button);

    for (auto [box, text] : kTyped) {
      for (const auto& [changedBox, changedText] : c.changed) {
        if (changedBox == box) text = changedText;
      }
      EXPECT_EQ(window_.Text(box), text) << "box " << NumberOf(box);
    }
    for (Button button : kPairs) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), button) != c.shown.end();
      EXPECT_EQ(window_.Shown(button), expected) << "button " << NumberOf(button);
    }
    EXPECT_EQ(test::ReadBytes(path_), fileBefore);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(window_.closes, 0);
  }
}

// Each click of a pair's button hides itself and shows its partner in one
// fixed order: the motto's and rules' 清空 show the partner first, their 默认
// hide themselves first, the venue pair the reverse.
TEST_F(CommandsTest, PairsSwitchInTheirOrder) {
  const struct {
    Button button;
    std::vector<std::string> switches;
  } cases[] = {
      {B::ClearMotto, {"show 1", "hide 4"}}, {B::RestoreMotto, {"hide 1", "show 4"}},
      {B::ClearRules, {"show 2", "hide 5"}}, {B::RestoreRules, {"hide 2", "show 5"}},
      {B::ClearVenue, {"hide 6", "show 3"}}, {B::RestoreVenue, {"show 6", "hide 3"}},
      {B::Preset, {"hide 7", "show 8"}},     {B::LastState, {"hide 8", "show 7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NumberOf(c.button));
    window_.SetShown(c.button, true);
    window_.calls.clear();
    RunCommand(c.button, window_, settings_, fakes_.services);
    std::vector<std::string> switches;
    for (const std::string& call : window_.calls) {
      if (call.starts_with("hide") || call.starts_with("show")) switches.push_back(call);
    }
    EXPECT_EQ(switches, c.switches);
  }
}

TEST_F(CommandsTest, RefreshReadsTheClockOnceAClick) {
  Click(B::Refresh);
  EXPECT_EQ(fakes_.clock.reads, 1);
  fakes_.clock.now = LocalTime{2025, 12, 31, 23, 59};
  Click(B::Refresh);
  EXPECT_EQ(fakes_.clock.reads, 2);
  EXPECT_EQ(window_.Text(Box::Time),
            "2025\xC4\xEA"
            "12\xD4\xC2"
            "31\xC8\xD5 23\xB5\xE3"
            "59\xB7\xD6");
}

TEST_F(CommandsTest, RestoreReadsTheFileAtTheClick) {
  Click(B::ClearVenue);
  std::string changed = FixtureFile();
  changed.replace(changed.find("svenue"), 6, "new venue");
  test::WriteBytes(path_, changed);
  Click(B::RestoreVenue);
  EXPECT_EQ(window_.Text(Box::Venue), "new venue");
}

TEST_F(CommandsTest, FileDeletedDuringTheRun) {
  TypeEverywhere();
  std::filesystem::remove(path_);
  Click(B::Preset);
  for (Box field : {Box::Motto, Box::Rules, Box::Venue, Box::Password, Box::Organizer,
                    Box::FirstClan, Box::SecondClan}) {
    EXPECT_EQ(window_.Text(field), "") << NumberOf(field);
  }
  EXPECT_EQ(window_.Text(Box::FirstRoster), "x\r\ny\r\n");
  EXPECT_EQ(window_.Text(Box::Time), "t4");
  Click(B::LastState);
  EXPECT_EQ(window_.Text(Box::FirstRoster), "");
  EXPECT_EQ(window_.Text(Box::SecondRoster), "");
  window_.SetText(Box::Motto, "typed");
  Click(B::ClearMotto);
  Click(B::RestoreMotto);
  EXPECT_EQ(window_.Text(Box::Motto), "");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// The sheet of the tricky names, from the boxes, whatever the output box held
// before: the header replaces its text, the lines follow in one append.
TEST_F(CommandsTest, ComposeReplacesWhateverTheBoxHeld) {
  const MatchSheet input = test::TrickyNamesSheet();
  ShowFields(window_, input);
  window_.SetText(Box::Time, input.time);
  window_.SetText(Box::FirstRoster, input.firstRoster);
  window_.SetText(Box::SecondRoster, input.secondRoster);
  window_.SetText(Box::Output, "my own notes\r\n");
  const std::string expected = test::Fixture("tricky_names_sheet.txt");
  const std::string fileBefore = test::ReadBytes(path_);

  for (int click = 0; click < 2; ++click) {
    window_.calls.clear();
    Click(B::Compose);
    EXPECT_EQ(window_.Text(Box::Output), expected);
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"text 11", "append 11"}));
  }
  EXPECT_TRUE(ReadMatchSheet(window_) == input);
  EXPECT_EQ(test::ReadBytes(path_), fileBefore);
}

// Without members the sheet is its header alone, and nothing is appended.
TEST_F(CommandsTest, ComposeWithoutMembersAppendsNothing) {
  window_.calls.clear();
  Click(B::Compose);
  EXPECT_EQ(window_.calls, std::vector<std::string>{"text 11"});
  EXPECT_TRUE(
      window_.Text(Box::Output).ends_with("------------------------------------------\r\n"));
}

// The clipboard gets the box's bytes as they are: its implementation makes
// the platform's forms of them.
TEST_F(CommandsTest, CopyPutsTheOutputBoxBytes) {
  const std::string cases[] = {"", "\x81\x7C|\x94\x39\xFC\x36\r\nx", "\xC1\xFA\r\n"};
  for (const std::string& text : cases) {
    window_.SetText(Box::Output, text);
    Click(B::Copy);
    ASSERT_FALSE(fakes_.clipboard.texts.empty());
    EXPECT_EQ(fakes_.clipboard.texts.back(), text);
  }
  EXPECT_EQ(fakes_.clipboard.texts.size(), std::size(cases));
}

TEST_F(CommandsTest, VisitOpensTheHomePageEveryClick) {
  Click(B::Visit);
  Click(B::Visit);
  EXPECT_EQ(fakes_.links.opened, (std::vector<std::string>{kHomePage, kHomePage}));
}

}  // namespace
}  // namespace vormaline
