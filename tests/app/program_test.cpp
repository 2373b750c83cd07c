#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/settingsfile.h"
#include "support/fakes.h"
#include "ui/addresses.h"
#include "ui/program.h"

namespace vormaline {
namespace {

namespace fs = std::filesystem;

// Section and keys as stored, spelled out.
constexpr char kState[] = "\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7";           // 赛事说明
constexpr char kMottoKey[] = "\xD7\xDA\xD6\xBC";                        // 宗旨
constexpr char kFirstRosterKey[] = "\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1";  // 甲方成员

// Notes, for each address, what the program had done before asking for it.
class FakeLinks : public LinkOpener {
 public:
  explicit FakeLinks(const fs::path& settings) : settings_(settings) {}
  void Open(const std::string& address) override {
    opened.push_back(address);
    bool shown = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) shown |= widget->isVisible();
    windowShownBefore.push_back(shown);
    settingsExistedBefore.push_back(fs::exists(settings_));
  }
  std::vector<std::string> opened;
  std::vector<bool> windowShownBefore;
  std::vector<bool> settingsExistedBefore;

 private:
  fs::path settings_;
};

// GCC 12 warns wrongly about `"literal" + std::string`, hence the spelled-out append.
std::string Tagged(const char* prefix, size_t number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : path_(fs::path(dir_.path().toStdString()) / u8"配置文件.ini"), links_(path_) {}

  std::unique_ptr<Program> StartProgram() {
    auto program = std::make_unique<Program>(services_, path_);
    EXPECT_TRUE(program->Start());
    return program;
  }

  // Replaces the file's bytes, so that a later save shows as a change.
  void Scribble() { std::ofstream(path_, std::ios::binary) << "[x]\r\nk=v\r\n"; }

  std::string Stored(const char* key) const { return SettingsFile(path_).ReadItem(kState, key); }

  QTemporaryDir dir_;
  fs::path path_;
  fakes::FakeClock clock_;
  fakes::FakeClipboard clipboard_;
  FakeLinks links_;
  fakes::FakePanels panels_;
  fakes::FakeMessages messages_;
  Services services_{clock_, clipboard_, links_, panels_, messages_};
};

TEST_F(ProgramTest, FirstStartRunsTheStartupHandlerBeforeShowingTheWindow) {
  auto program = StartProgram();
  MainWindow& window = program->window();

  // The shop page, once, while the window was hidden and before the file was seeded.
  ASSERT_EQ(links_.opened.size(), 1u);
  EXPECT_EQ(links_.opened[0], kShopPage);
  EXPECT_EQ(links_.opened[0].rfind("http://", 0), 0u);
  EXPECT_FALSE(links_.windowShownBefore[0]);
  EXPECT_FALSE(links_.settingsExistedBefore[0]);

  ASSERT_EQ(panels_.requested.size(), 1u);
  EXPECT_EQ(panels_.requested[0].address, kPanelPage);
  EXPECT_EQ(panels_.requested[0].textSize, 2);
  EXPECT_FALSE(panels_.requested[0].offline);
  EXPECT_FALSE(panels_.requested[0].silent);

  EXPECT_TRUE(window.isVisible());
  // 2024年3月5日 8点7分
  EXPECT_EQ(window.Text("编辑框4"),
            "2024\xC4\xEA"
            "3\xD4\xC2"
            "5\xC8\xD5 8\xB5\xE3"
            "7\xB7\xD6");
  for (const char* name : {"按钮1", "按钮2", "按钮3", "按钮8"}) {
    auto* button = window.findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->isVisible()) << name;
  }
  for (const char* name : {"按钮4", "按钮7", "按钮10", "按钮12"}) {
    EXPECT_TRUE(window.findChild<QWidget*>(QString::fromUtf8(name))->isVisible()) << name;
  }

  // The seeded file, loaded.
  EXPECT_TRUE(fs::is_regular_file(path_));
  EXPECT_EQ(window.Text("编辑框7"), "Yarrox");
  EXPECT_EQ(window.Text("编辑框5"), "5937");
  // 乙方家族成员, 小小的提示：, 按回车换行哦, each ending with CR LF
  EXPECT_EQ(window.Text("编辑框10"),
            "\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"
            "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"
            "\xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6\r\n");
  EXPECT_EQ(window.Text("编辑框9").substr(0, 14),
            "\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n");

  // Typing goes on at the end of the first roster.
  auto* roster = window.findChild<QPlainTextEdit*>("编辑框9");
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(window.focusWidget(), roster);
  EXPECT_TRUE(roster->textCursor().atEnd());
  EXPECT_TRUE(messages_.warnings.empty());
}

TEST_F(ProgramTest, EveryWayOfClosingSavesOnceAndTheNextStartShowsIt) {
  const std::function<void(Program&)> closes[] = {
      [](Program& p) { p.window().close(); },
      [](Program& p) { QTest::keyClick(&p.window(), Qt::Key_Escape); },
      [](Program& p) {
        QTest::keyClick(p.window().findChild<QWidget*>("编辑框2"), Qt::Key_Escape);
      },
      [](Program& p) { p.EndRun(); },
  };
  for (size_t i = 0; i < std::size(closes); ++i) {
    SCOPED_TRACE(i);
    fs::remove(path_);
    {
      auto first = StartProgram();
      first->window().SetText("编辑框1", Tagged("m", i));
      first->window().SetText("编辑框9", "a\r\n\r\nb");  // an empty member, no final line end
      closes[i](*first);
      EXPECT_FALSE(first->window().isVisible());
      EXPECT_EQ(Stored(kMottoKey), Tagged("m", i));
      EXPECT_EQ(Stored(kFirstRosterKey), "a||b|");

      // Nothing after the first save writes again.
      const std::string saved = FileBytes(path_);
      Scribble();
      first->window().close();
      first->EndRun();
      first->SaveOnce();
      EXPECT_EQ(FileBytes(path_), "[x]\r\nk=v\r\n");
      std::ofstream(path_, std::ios::binary) << saved;
    }
    auto second = StartProgram();
    EXPECT_EQ(second->window().Text("编辑框1"), Tagged("m", i));
    EXPECT_EQ(second->window().Text("编辑框9"), "a\r\n\r\nb\r\n");
  }
  EXPECT_TRUE(messages_.warnings.empty());
}

TEST_F(ProgramTest, TerminationSignalsSaveAndCloseOnce) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    auto program = StartProgram();
    program->WatchTerminationSignals();
    program->window().SetText("编辑框1", Tagged("sig", signal));
    std::raise(signal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program->window().isVisible(); }));
    EXPECT_EQ(Stored(kMottoKey), Tagged("sig", signal));

    Scribble();
    std::raise(signal);
    QTest::qWait(50);
    EXPECT_EQ(FileBytes(path_), "[x]\r\nk=v\r\n");
  }
}

TEST_F(ProgramTest, RunEndsWithZeroAfterACloseAndSavesWhenTheApplicationQuits) {
  const std::function<void(MainWindow&)> ends[] = {
      [](MainWindow& w) { w.close(); },
      // A session end or any other quit with the window still open.
      [](MainWindow&) { QCoreApplication::quit(); },
  };
  for (size_t i = 0; i < std::size(ends); ++i) {
    SCOPED_TRACE(i);
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible()) {
          window->SetText("编辑框1", Tagged("run", i));
          ends[i](*window);
        }
      }
    });
    EXPECT_EQ(RunProgram(services_, path_), 0);
    EXPECT_EQ(Stored(kMottoKey), Tagged("run", i));
  }
}

TEST_F(ProgramTest, FailedSaveWarnsWithTheFileAndTheReasonAndStillCloses) {
  fs::create_directory(path_);  // a folder where the file should be
  auto program = StartProgram();
  program->window().close();
  EXPECT_FALSE(program->window().isVisible());
  ASSERT_EQ(messages_.warnings.size(), 1u);
  const QString warning = messages_.warnings[0];
  EXPECT_TRUE(warning.contains(QString::fromStdString(path_.string()))) << warning.toStdString();
  EXPECT_TRUE(warning.contains("Is a directory")) << warning.toStdString();
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(ProgramTest, WindowThatCannotBeCreatedEndsTheRunBeforeAnythingElse) {
  panels_.fail = true;
  EXPECT_EQ(RunProgram(services_, path_), -1);
  EXPECT_EQ(messages_.warnings.size(), 1u);
  EXPECT_TRUE(links_.opened.empty());
  EXPECT_FALSE(fs::exists(path_));
  for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_FALSE(widget->isVisible());
}

}  // namespace
}  // namespace vormaline
