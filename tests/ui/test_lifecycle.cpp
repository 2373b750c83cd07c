#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/settingsfile.h"
#include "settings/settingskeys.h"
#include "support/fakes.h"
#include "support/files.h"
#include "ui/addresses.h"
#include "ui/lifecycle.h"

namespace vormaline {
namespace {

namespace fs = std::filesystem;
namespace k = settingskeys;

// 保存失败, 配置文件为只读
const std::string kFailedTitle = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC";
const std::string kFrozenTitle = "\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCE\xAA\xD6\xBB\xB6\xC1";
// 无法保存配置文件\n <file> \n\n原因：<reason>\n\n本次输入的内容没有保存。
const std::string kFailedStart =
    "\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\n";
const std::string kFailedReason = "\n\n\xD4\xAD\xD2\xF2\xA3\xBA";
const std::string kFailedEnd =
    "\n\n\xB1\xBE\xB4\xCE\xCA\xE4\xC8\xEB\xB5\xC4\xC4\xDA\xC8\xDD\xC3\xBB\xD3\xD0\xB1\xA3\xB4\xE6"
    "\xA1\xA3";
// 配置文件\n <file> \n是只读的，本次输入的内容没有保存。\n\n若要保存，请先去掉这个文件的只读属性。
const std::string kFrozenStart = "\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\n";
const std::string kFrozenEnd =
    "\n\xCA\xC7\xD6\xBB\xB6\xC1\xB5\xC4\xA3\xAC\xB1\xBE\xB4\xCE\xCA\xE4\xC8\xEB\xB5\xC4\xC4\xDA\xC8"
    "\xDD\xC3\xBB\xD3\xD0\xB1\xA3\xB4\xE6\xA1\xA3\n\n\xC8\xF4\xD2\xAA\xB1\xA3\xB4\xE6\xA3\xAC\xC7"
    "\xEB"
    "\xCF\xC8\xC8\xA5\xB5\xF4\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xD6\xBB\xB6\xC1\xCA\xF4\xD0"
    "\xD4"
    "\xA1\xA3";
// \n\n此前为会话保存时也失败了：\n
const std::string kEarlier =
    "\n\n\xB4\xCB\xC7\xB0\xCE\xAA\xBB\xE1\xBB\xB0\xB1\xA3\xB4\xE6\xCA\xB1\xD2\xB2\xCA\xA7\xB0\xDC"
    "\xC1\xCB\xA3\xBA\n";

// Records the opened address among the window's calls, and whether the
// settings file existed at that moment.
class OrderedLinks : public LinkOpener {
 public:
  OrderedLinks(fakes::FakeWindow& window, fs::path file) : window_(window), file_(file) {}
  void Open(const std::string& address) override {
    window_.calls.push_back("open " + address);
    fileExisted.push_back(fs::exists(file_));
  }
  std::vector<bool> fileExisted;

 private:
  fakes::FakeWindow& window_;
  fs::path file_;
};

class SessionAnswer : public SessionInteraction {
 public:
  bool Allow() override {
    ++asked;
    return allowed;
  }
  void Release() override { ++released; }
  bool allowed = false;
  int asked = 0;
  int released = 0;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The file's name in a message: the folder (ASCII here) and 配置文件.ini in GBK.
  std::string FileInMessage() const {
    const std::string folder = folder_.path().string();
    for (char c : folder) {
      if (static_cast<unsigned char>(c) >= 0x80)
        ADD_FAILURE() << "the temporary folder is not ASCII";
    }
    return folder + std::string(1, char(fs::path::preferred_separator)) +
           "\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE.ini";
  }

  void Start() {
    life_.RunStartupHandler([this] { window_.calls.push_back("prepare"); });
  }

  test::TempFolder folder_;
  fs::path path_ = folder_.settings();
  SettingsFile settings_{path_};
  fakes::FakeWindow window_;
  fakes::FakeServices fakes_;
  OrderedLinks links_{window_, path_};
  Services services_{fakes_.clock, fakes_.clipboard, links_, fakes_.messages};
  Lifecycle life_{window_, settings_, services_};
};

// The first start: the shop page while no file exists, the time, the four
// buttons in their order, the front end's preparation, then the seeds and the
// state they give, rosters last.
TEST_F(LifecycleTest, StartupHandlerRunsItsStepsInOrder) {
  Start();
  const std::vector<std::string> expected = {
      std::string("open ") + kShopPage,
      "text 4",
      "hide 3",
      "hide 2",
      "hide 1",
      "hide 8",
      "prepare",
      "text 1",
      "text 2",
      "text 3",
      "text 5",
      "text 6",
      "text 7",
      "text 8",
      "text 9",
      "append 9",
      "text 10",
      "append 10",
  };
  EXPECT_EQ(window_.calls, expected);
  EXPECT_EQ(links_.fileExisted, std::vector<bool>{false});
  EXPECT_EQ(fakes_.clock.reads, 1);
  EXPECT_EQ(window_.Text(Box::Time),
            "2024\xC4\xEA"
            "3\xD4\xC2"
            "5\xC8\xD5 8\xB5\xE3"
            "7\xB7\xD6");
  EXPECT_EQ(test::ReadBytes(path_), test::Fixture("seeded_settings.ini"));
  const MatchSheet seeded = test::SeededSheet();
  EXPECT_EQ(window_.Text(Box::Motto), seeded.motto);
  EXPECT_EQ(window_.Text(Box::FirstRoster), seeded.firstRoster);
  EXPECT_EQ(window_.Text(Box::SecondRoster), seeded.secondRoster);
  EXPECT_TRUE(fakes_.messages.warnings.empty());
}

// Whatever ends the run calls SaveOnce: only the first call writes.
TEST_F(LifecycleTest, SavesOnceAtTheEnd) {
  Start();
  window_.SetText(Box::Motto, "typed");
  window_.SetText(Box::Time, "not stored");
  life_.SaveOnce();
  EXPECT_TRUE(life_.Saved());
  EXPECT_EQ(settings_.ReadItem(k::kStateSection, k::kMotto), "typed");
  window_.SetText(Box::Motto, "after the save");
  life_.SaveOnce();
  SessionAnswer session;
  life_.SaveForSession(session);
  EXPECT_EQ(settings_.ReadItem(k::kStateSection, k::kMotto), "typed");
  EXPECT_TRUE(fakes_.messages.warnings.empty());
  EXPECT_EQ(session.asked, 0);
}

TEST_F(LifecycleTest, FailedSaveNamesTheFileAndTheReason) {
  Start();
  fs::remove(path_);
  fs::create_directory(path_);  // a folder where the file should be
  life_.SaveOnce();
  ASSERT_EQ(fakes_.messages.warnings.size(), 1u);
  const std::string& warning = fakes_.messages.warnings[0];
  const std::string start = kFailedTitle + "\n" + kFailedStart + FileInMessage() + kFailedReason;
  EXPECT_TRUE(warning.starts_with(start)) << warning;
  EXPECT_TRUE(warning.ends_with(kFailedEnd)) << warning;
  EXPECT_GT(warning.size(), start.size() + kFailedEnd.size());  // some reason
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(LifecycleTest, ReadOnlyFileIsLeftAloneAndTheMessageSaysSo) {
  Start();
  const std::string frozen = test::ReadBytes(path_);
  fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  window_.SetText(Box::Motto, "typed");
  life_.SaveOnce();
  fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(fakes_.messages.warnings, std::vector<std::string>{kFrozenTitle + "\n" + kFrozenStart +
                                                               FileInMessage() + kFrozenEnd});
  EXPECT_EQ(test::ReadBytes(path_), frozen);
}

// A file frozen on purpose stays silent when nothing typed is lost: at the
// close and at a session's save alike.
TEST_F(LifecycleTest, FrozenFileWithNothingTypedEndsSilently) {
  for (bool sessionFirst : {false, true}) {
    SCOPED_TRACE(sessionFirst ? "session save, then close" : "close");
    test::TempFolder folder;
    SettingsFile settings{folder.settings()};
    fakes::FakeWindow window;
    fakes::FakeServices fakes;
    Services services{fakes.clock, fakes.clipboard, fakes.links, fakes.messages};
    Lifecycle first{window, settings, services};
    first.RunStartupHandler({});
    first.SaveOnce();  // the file as a close leaves it
    const std::string frozen = test::ReadBytes(folder.settings());
    fs::permissions(folder.settings(), fs::perms(0444));  // honoured by root too
    Lifecycle second{window, settings, services};
    second.RunStartupHandler({});
    SessionAnswer session;
    if (sessionFirst) second.SaveForSession(session);
    second.SaveOnce();
    EXPECT_EQ(session.asked, 0);
    EXPECT_TRUE(fakes.messages.warnings.empty());
    EXPECT_EQ(test::ReadBytes(folder.settings()), frozen);
  }
}

#ifndef _WIN32
// A link whose file cannot be made: the message names the link and where it
// leads, at once. (Windows saves replace a link rather than follow it.)
TEST_F(LifecycleTest, LinkToAMissingFolderIsNamedWithItsTarget) {
  Start();
  fs::remove(path_);
  fs::create_symlink("gone/real.ini", path_);
  life_.SaveOnce();
  ASSERT_EQ(fakes_.messages.warnings.size(), 1u);
  const std::string& warning = fakes_.messages.warnings[0];
  const std::string start = kFailedTitle + "\n" + kFailedStart + FileInMessage() +
                            "\n\xA3\xA8\xC1\xB4\xBD\xD3\xA3\xAC\xD6\xB8\xCF\xF2 " +
                            (folder_.path() / "gone/real.ini").string() + "\xA3\xA9" +
                            kFailedReason;
  EXPECT_TRUE(warning.starts_with(start)) << warning;
  EXPECT_TRUE(fs::is_symlink(path_));
}
#endif

// A session's save request: saved, or the failure shown when the session
// lets the program talk, else kept for the close.
TEST_F(LifecycleTest, SessionSaveRequests) {
  const struct {
    const char* name;
    bool fails;
    bool allowed;
    int sessionWarnings;
    int asked;
    int released;
  } cases[] = {
      {"saved", false, true, 0, 0, 0},
      {"failed, talking allowed", true, true, 1, 1, 1},
      {"failed, no talking", true, false, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const fs::path path = folder.settings();
    SettingsFile settings(path);
    fakes::FakeWindow window;
    fakes::FakeServices fakes;
    Lifecycle life(window, settings, fakes.services);
    life.RunStartupHandler({});
    if (c.fails) {
      fs::remove(path);
      fs::create_directory(path);
    }
    window.SetText(Box::Motto, "checkpoint");
    SessionAnswer session;
    session.allowed = c.allowed;
    life.SaveForSession(session);
    EXPECT_FALSE(life.Saved());
    EXPECT_EQ(int(fakes.messages.warnings.size()), c.sessionWarnings);
    EXPECT_EQ(session.asked, c.asked);
    EXPECT_EQ(session.released, c.released);
    EXPECT_EQ(window.closes, 0);
    if (!c.fails) {
      EXPECT_EQ(settings.ReadItem(k::kStateSection, k::kMotto), "checkpoint");
    }

    // The close saves again; a failure not shown before is shown once, with it.
    window.SetText(Box::Motto, "closed");
    life.SaveOnce();
    EXPECT_EQ(int(fakes.messages.warnings.size()), c.sessionWarnings + (c.fails ? 1 : 0));
    if (!c.fails) {
      EXPECT_EQ(settings.ReadItem(k::kStateSection, k::kMotto), "closed");
    }
    for (const std::string& warning : fakes.messages.warnings) {
      EXPECT_EQ(warning.find(kEarlier), std::string::npos);  // the same failure, told once
    }
  }
}

// A session save that failed unseen for one reason, then a close that fails
// for another: the close's message carries the earlier one too.
TEST_F(LifecycleTest, CloseTellsAnEarlierDifferentSessionFailure) {
  Start();
  fs::remove(path_);
  fs::create_directory(path_);
  SessionAnswer session;
  life_.SaveForSession(session);
  EXPECT_TRUE(fakes_.messages.warnings.empty());

  fs::remove(path_);
  test::WriteBytes(path_, test::Fixture("seeded_settings.ini"));
  fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  life_.SaveOnce();
  fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(fakes_.messages.warnings.size(), 1u);
  const std::string& warning = fakes_.messages.warnings[0];
  const std::string frozen = kFrozenTitle + "\n" + kFrozenStart + FileInMessage() + kFrozenEnd;
  EXPECT_TRUE(warning.starts_with(frozen + kEarlier + kFailedStart + FileInMessage())) << warning;
  EXPECT_TRUE(warning.ends_with(kFailedEnd)) << warning;
}

}  // namespace
}  // namespace vormaline
