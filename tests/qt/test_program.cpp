#include <QApplication>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <memory>

#include "qt/gbktext.h"
#include "qt/program.h"
#include "qt/terminationsignals.h"
#include "settings/settingsfile.h"
#include "support/files.h"
#include "support/qtbytes.h"
#include "support/qtfakes.h"
#include "ui/addresses.h"

using namespace vormaline;
using test::Bytes;
using test::Fixture;
using test::ReadBytes;
using test::WriteBytes;

namespace {

namespace fs = std::filesystem;

// Section and keys as stored, spelled out.
constexpr char kState[] = "\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7";           // 赛事说明
constexpr char kMottoKey[] = "\xD7\xDA\xD6\xBC";                        // 宗旨
constexpr char kFirstRosterKey[] = "\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1";  // 甲方成员

// Bytes that no save writes: a later save shows as a change.
constexpr char kScribble[] = "[x]\r\nk=v\r\n";

// Notes, for each address, what the program had done before asking for it.
class WatchingLinks : public LinkOpener {
 public:
  explicit WatchingLinks(fs::path settings) : settings_(std::move(settings)) {}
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

// Records what the program asked of the session manager.
class FakeSession : public SessionInteraction {
 public:
  bool Allow() override {
    asked = true;
    return allowed;
  }
  void Release() override { released = true; }
  bool allowed = true;
  bool asked = false;
  bool released = false;
};

QWidget* Named(MainWindow& window, const char* name) {
  auto* widget = window.findChild<QWidget*>(QString::fromUtf8(name));
  if (!widget) qFatal("no control %s", name);
  return widget;
}

// Every way a user or the desktop closes the window.
const struct {
  const char* name;
  void (*close)(Program&);
} kCloses[] = {
    {"close", [](Program& p) { p.window().close(); }},
    {"Esc on the window", [](Program& p) { QTest::keyClick(&p.window(), Qt::Key_Escape); }},
    {"Esc in a field",
     [](Program& p) { QTest::keyClick(Named(p.window(), "编辑框2"), Qt::Key_Escape); }},
    {"end of the run", [](Program& p) { p.EndRun(); }},
};

// The ways a whole run ends.
const struct {
  const char* name;
  void (*end)(MainWindow&);
} kEnds[] = {
    {"window closed", [](MainWindow& w) { w.close(); }},
    // A session end or any other quit with the window still open.
    {"application quits", [](MainWindow&) { QCoreApplication::quit(); }},
};

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TempFolder> folder_;
  fs::path path_;
  fakes::FakeClock clock_;
  fakes::FakeClipboard clipboard_;
  std::unique_ptr<WatchingLinks> links_;
  fakes::FakePanels panels_;
  fakes::FakeMessages messages_;
  fakes::FakeSaveDialog saveDialog_;
  std::unique_ptr<QtServices> services_;

  std::unique_ptr<Program> StartProgram(bool engineSandboxed = true) {
    auto program = std::make_unique<Program>(*services_, Place(), engineSandboxed);
    if (!program->Start()) qFatal("the program did not start");
    return program;
  }

  // A settings file that needs no preparation.
  SettingsPlace Place() const { return SettingsPlace{path_, {}, true}; }

  QByteArray Stored(const char* key) const {
    return Bytes(SettingsFile(path_).ReadItem(kState, key));
  }

 private slots:
  void init() {
    folder_ = std::make_unique<test::TempFolder>();
    path_ = folder_->settings();
    links_ = std::make_unique<WatchingLinks>(path_);
    panels_ = fakes::FakePanels();
    messages_.warnings.clear();
    services_ = std::make_unique<QtServices>(
        QtServices{clock_, clipboard_, *links_, &panels_, messages_, saveDialog_});
  }
  void cleanup() {
    services_.reset();
    links_.reset();
    folder_.reset();
  }

  void firstStartRunsTheStartupHandlerBeforeShowingTheWindow() {
    auto program = StartProgram();
    MainWindow& window = program->window();

    // The shop page, once, while the window was hidden and before the file was seeded.
    QCOMPARE(links_->opened, std::vector<std::string>{kShopPage});
    QVERIFY(links_->opened[0].starts_with("http://"));
    QVERIFY(!links_->windowShownBefore[0]);
    QVERIFY(!links_->settingsExistedBefore[0]);

    QVERIFY(window.isVisible());
    // 2024年3月5日 8点7分
    QCOMPARE(Bytes(window.Text(Box::Time)), QByteArray("2024\xC4\xEA"
                                                       "3\xD4\xC2"
                                                       "5\xC8\xD5 8\xB5\xE3"
                                                       "7\xB7\xD6"));
    for (const char* name : {"按钮1", "按钮2", "按钮3", "按钮8"}) {
      QVERIFY2(!Named(window, name)->isVisible(), name);
    }
    for (const char* name : {"按钮4", "按钮7", "按钮10", "按钮12"}) {
      QVERIFY2(Named(window, name)->isVisible(), name);
    }

    // The seeded file, as a first start writes it, and shown.
    QCOMPARE(Bytes(ReadBytes(path_)), Bytes(Fixture("seeded_settings.ini")));
    const MatchSheet seeded = test::SeededSheet();
    QCOMPARE(Bytes(window.Text(Box::FirstClan)), Bytes(seeded.firstClan));
    QCOMPARE(Bytes(window.Text(Box::Password)), Bytes(seeded.password));
    QCOMPARE(Bytes(window.Text(Box::FirstRoster)), Bytes(seeded.firstRoster));
    QCOMPARE(Bytes(window.Text(Box::SecondRoster)), Bytes(seeded.secondRoster));

    // Typing goes on at the end of the first roster.
    auto* roster = static_cast<QPlainTextEdit*>(Named(window, "编辑框9"));
    QCOMPARE(window.focusWidget(), roster);
    QVERIFY(roster->textCursor().atEnd());
    QVERIFY(messages_.warnings.empty());

    // The first start's sheet, byte for byte.
    QTest::mouseClick(Named(window, "按钮10"), Qt::LeftButton);
    QCOMPARE(Bytes(window.Text(Box::Output)), Bytes(Fixture("seeded_sheet.txt")));
  }

  void everyWayOfClosingSavesOnceAndTheNextStartShowsIt_data() {
    QTest::addColumn<int>("way");
    for (int way = 0; way < int(std::size(kCloses)); ++way) QTest::newRow(kCloses[way].name) << way;
  }
  void everyWayOfClosingSavesOnceAndTheNextStartShowsIt() {
    QFETCH(int, way);
    const auto close = kCloses[way].close;
    {
      auto first = StartProgram();
      first->window().SetText(Box::Motto, "typed");
      first->window().SetText(Box::FirstRoster, "a\r\n\r\nb");  // an empty member, no final CR LF
      close(*first);
      QVERIFY(!first->window().isVisible());
      QCOMPARE(Stored(kMottoKey), QByteArray("typed"));
      QCOMPARE(Stored(kFirstRosterKey), QByteArray("a||b|"));

      // Nothing after the first save writes again.
      const std::string saved = ReadBytes(path_);
      WriteBytes(path_, kScribble);
      first->window().close();
      first->EndRun();
      first->SaveOnce();
      QCOMPARE(Bytes(ReadBytes(path_)), QByteArray(kScribble));
      WriteBytes(path_, saved);
    }
    auto second = StartProgram();
    QCOMPARE(Bytes(second->window().Text(Box::Motto)), QByteArray("typed"));
    QCOMPARE(Bytes(second->window().Text(Box::FirstRoster)), QByteArray("a\r\n\r\nb\r\n"));
    QVERIFY(messages_.warnings.empty());
  }

  void terminationSignalsSaveAndCloseOnce_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
  }
  void terminationSignalsSaveAndCloseOnce() {
    QFETCH(int, signal);
    auto program = StartProgram();
    TerminationSignals watcher;
    QVERIFY(watcher.watching());
    QSignalSpy received(&watcher, &TerminationSignals::received);
    connect(&watcher, &TerminationSignals::received, program.get(), &Program::EndRun);
    program->window().SetText(Box::Motto, "signalled");

    std::raise(signal);
    QTRY_VERIFY(!program->window().isVisible());
    QCOMPARE(received.count(), 1);
    QCOMPARE(received[0][0].toInt(), signal);
    QCOMPARE(Stored(kMottoKey), QByteArray("signalled"));

    // A second signal reaches the run, which has saved already.
    WriteBytes(path_, kScribble);
    std::raise(signal);
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(Bytes(ReadBytes(path_)), QByteArray(kScribble));
  }

  void signalsGetTheirDefaultHandlingBackWhenTheWatcherGoes() {
    {
      TerminationSignals first;
      QVERIFY(first.watching());
      TerminationSignals second;  // one watcher at a time
      QVERIFY(!second.watching());
    }
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
      struct sigaction action = {};
      sigaction(signal, nullptr, &action);
      QVERIFY(action.sa_handler == SIG_DFL);
    }
    TerminationSignals again;
    QVERIFY(again.watching());
  }

  void runEndsWithZeroAfterACloseAndSavesWhenTheApplicationQuits_data() {
    QTest::addColumn<int>("way");
    for (int way = 0; way < int(std::size(kEnds)); ++way) QTest::newRow(kEnds[way].name) << way;
  }
  void runEndsWithZeroAfterACloseAndSavesWhenTheApplicationQuits() {
    QFETCH(int, way);
    const auto end = kEnds[way].end;
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible()) {
          window->SetText(Box::Motto, "run");
          end(*window);
        }
      }
    });
    QCOMPARE(RunProgram(*services_, Place()), 0);
    QCOMPARE(Stored(kMottoKey), QByteArray("run"));
  }

  void failedSaveWarnsWithTheFileAndTheReasonAndStillCloses() {
    fs::create_directory(path_);  // a folder where the file should be
    auto program = StartProgram();
    program->window().close();
    QVERIFY(!program->window().isVisible());
    QCOMPARE(messages_.warnings.size(), std::size_t(1));
    const QString warning = FromGbk(messages_.warnings[0]);
    QVERIFY2(warning.contains(QString::fromStdString(path_.string())), qPrintable(warning));
    QVERIFY2(warning.contains("Is a directory"), qPrintable(warning));
    QVERIFY(fs::is_directory(path_));
  }

  // A system-wide install: the file in the user's folder, made at the start
  // from the administrator's file beside the program, which stays as it was.
  void usersFolderIsPreparedAtStartFromTheAdministratorsFile() {
    const fs::path program = folder_->path() / "program";
    fs::create_directory(program);
    const std::string admin =
        "[\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7]\r\n\xD7\xDA\xD6\xBC=admin\r\n";  // [赛事说明]
                                                                             // 宗旨=admin
    WriteBytes(program / path_.filename(), admin);
    const SettingsPlace place{folder_->path() / "home" / "vormaline" / path_.filename(),
                              program / path_.filename(), false};
    {
      Program run(*services_, place);
      QVERIFY(run.Start());
      QCOMPARE(Bytes(ReadBytes(place.file)), Bytes(admin));
      QCOMPARE(Bytes(run.window().Text(Box::Motto)), QByteArray("admin"));
      run.window().SetText(Box::Motto, "mine");
      run.window().close();
    }
    QVERIFY(messages_.warnings.empty());
    QCOMPARE(Bytes(SettingsFile(place.file).ReadItem(kState, kMottoKey)), QByteArray("mine"));
    QCOMPARE(Bytes(ReadBytes(program / path_.filename())), Bytes(admin));
  }

  void startWithoutThePanelPreparesNothing() {
    panels_.available = false;
    const SettingsPlace place{folder_->path() / "home" / "vormaline" / path_.filename(), "", false};
    QCOMPARE(RunProgram(*services_, place), -1);
    QVERIFY(!fs::exists(folder_->path() / "home"));
  }

  // The window is on screen before the web panel is asked for; the panel then
  // comes with the window's settings, offline when the engine has no sandbox.
  void windowFirstThenThePanel_data() {
    QTest::addColumn<bool>("sandboxed");
    QTest::newRow("sandboxed engine") << true;
    QTest::newRow("engine without sandbox") << false;
  }
  void windowFirstThenThePanel() {
    QFETCH(bool, sandboxed);
    auto program = StartProgram(sandboxed);
    QCOMPARE(panels_.availabilityChecks, 1);
    QVERIFY(panels_.requested.empty());
    QVERIFY(program->window().isVisible());

    QTRY_COMPARE(panels_.requested.size(), std::size_t(1));
    QCOMPARE(panels_.windowShownBefore, std::vector<bool>{true});
    QVERIFY(panels_.requested[0] ==
            (WebPanelSettings{
                .address = kPanelPage, .textSize = 2, .offline = !sandboxed, .silent = false}));
    QWidget* panel = Named(program->window(), "超文本浏览框1");
    QCOMPARE(panel->geometry(), QRect(4, 301, 560, 65));
    QCOMPARE(program->window().focusWidget(), Named(program->window(), "编辑框9"));
  }

  void panelThatCannotBeHadEndsTheRunBeforeAnyWindow() {
    panels_.available = false;
    QCOMPARE(RunProgram(*services_, Place()), -1);
    QCOMPARE(messages_.warnings.size(), std::size_t(1));
    QVERIFY(panels_.requested.empty());
    QVERIFY(links_->opened.empty());
    QVERIFY(!fs::exists(path_));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY(!qobject_cast<MainWindow*>(widget));
      QVERIFY(!widget->isVisible());
    }
  }

  void panelThatFailsLaterLeavesTheRunGoing() {
    panels_.fail = true;
    auto program = StartProgram();
    QTRY_COMPARE(panels_.requested.size(), std::size_t(1));
    QVERIFY(program->window().isVisible());
    QVERIFY(!program->window().findChild<QWidget*>(QStringLiteral("超文本浏览框1")));
    program->window().SetText(Box::Motto, "typed");
    program->window().close();
    QCOMPARE(Stored(kMottoKey), QByteArray("typed"));
    QVERIFY(messages_.warnings.empty());
  }

  void withoutPanelTheRunIsTheSame() {
    services_->webPanels = nullptr;
    auto program = StartProgram();
    QVERIFY(program->window().isVisible());
    QCOMPARE(links_->opened, std::vector<std::string>{kShopPage});
    program->window().SetText(Box::Motto, "typed");
    program->window().close();
    QCOMPARE(Stored(kMottoKey), QByteArray("typed"));
    QVERIFY(panels_.requested.empty());
    QVERIFY(!program->window().findChild<QWidget*>(QStringLiteral("超文本浏览框1")));
  }

  // A session save request saves and leaves the run going; a failed save is
  // shown only when the session lets the program talk to the user, and the
  // close still saves on its own.
  void sessionSaveRequest_data() {
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("interactionAllowed");
    QTest::addColumn<int>("sessionBoxes");
    QTest::newRow("saved") << false << true << 0;
    QTest::newRow("failed, may talk") << true << true << 1;
    QTest::newRow("failed, may not talk") << true << false << 0;
  }
  void sessionSaveRequest() {
    QFETCH(bool, saveFails);
    QFETCH(bool, interactionAllowed);
    QFETCH(int, sessionBoxes);
    if (saveFails) fs::create_directory(path_);  // a folder where the file should be
    auto program = StartProgram();
    program->window().SetText(Box::Motto, "checkpoint");
    FakeSession session;
    session.allowed = interactionAllowed;

    program->SaveForSession(session);
    QVERIFY(program->window().isVisible());
    QCOMPARE(int(messages_.warnings.size()), sessionBoxes);
    QCOMPARE(session.asked, saveFails);
    QCOMPARE(session.released, saveFails && interactionAllowed);
    if (!saveFails) QCOMPARE(Stored(kMottoKey), QByteArray("checkpoint"));

    // The close saves again, and warns when that save fails too.
    if (!saveFails) WriteBytes(path_, kScribble);
    program->window().SetText(Box::Motto, "closed");
    program->window().close();
    QVERIFY(!program->window().isVisible());
    QCOMPARE(int(messages_.warnings.size()), sessionBoxes + (saveFails ? 1 : 0));
    if (!saveFails) QCOMPARE(Stored(kMottoKey), QByteArray("closed"));
  }

  void engineSandbox_data() {
    QTest::addColumn<unsigned>("uid");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("sandboxed");
    QTest::newRow("user") << 1000u << QStringList{} << true;
    QTest::newRow("root") << 0u << QStringList{} << false;
    QTest::newRow("turned off") << 1000u << QStringList{"QTWEBENGINE_DISABLE_SANDBOX=1"} << false;
    QTest::newRow("flag") << 1000u
                          << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"}
                          << false;
    QTest::newRow("one process") << 1000u
                                 << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--single-process"}
                                 << false;
    QTest::newRow("other flags") << 1000u
                                 << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu",
                                                "QTWEBENGINE_SANDBOX=1"}
                                 << true;
  }
  void engineSandbox() {
    QFETCH(unsigned, uid);
    QFETCH(QStringList, environment);
    QFETCH(bool, sandboxed);
    QProcessEnvironment env;
    for (const QString& entry : environment) {
      env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    QCOMPARE(WebEngineSandboxed(uid, env), sandboxed);
  }
};

int main(int argc, char** argv) {
  // Set up as the program sets up its own application.
  QApplication app(argc, argv);
  ProgramTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_program.moc"
