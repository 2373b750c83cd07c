#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qt/commands.h"
#include "qt/mainwindow.h"
#include "settings/settingsfile.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/qtbytes.h"
#include "ui/addresses.h"
#include "ui/windowstate.h"

using namespace vormaline;
using test::Bytes;
using test::ReadBytes;

namespace {

QString Name(const char16_t* name) { return QString::fromUtf16(name); }

// A settings file whose two sections differ from each other, from the seeds
// and from what the tests type. The stored rosters end with "|", as after a close.
std::string FixtureFile() { return test::Fixture("commands_settings.ini"); }

// What the boxes hold before each click: none of it is in the settings file.
const std::vector<std::pair<Box, std::string>> kTyped = {
    {Box::Motto, "t1"},       {Box::Rules, "t2"},        {Box::Venue, "t3"},
    {Box::Time, "t4"},        {Box::Password, "t5"},     {Box::Organizer, "t6"},
    {Box::FirstClan, "t7"},   {Box::SecondClan, "t8"},   {Box::FirstRoster, "x\r\ny\r\n"},
    {Box::SecondRoster, "z"}, {Box::Output, "my notes"},
};

const char16_t* const kPairButtons[] = {u"按钮1", u"按钮2", u"按钮3", u"按钮4",
                                        u"按钮5", u"按钮6", u"按钮7", u"按钮8"};

using Texts = std::vector<std::pair<Box, std::string>>;

const Texts kPresetFields = {{Box::Motto, "pmotto"},     {Box::Rules, "prules"},
                             {Box::Venue, "pvenue"},     {Box::Password, "ppass"},
                             {Box::Organizer, "porg"},   {Box::FirstClan, "pclan1"},
                             {Box::SecondClan, "pclan2"}};

Texts StateFieldsAndRosters() {
  return {{Box::Motto, "\xD3\xD1\xD2\xEA"},
          {Box::Rules, "srules"},
          {Box::Venue, "svenue"},
          {Box::Password, "spass"},
          {Box::Organizer, "sorg"},
          {Box::FirstClan, "sclan1"},
          {Box::SecondClan, "sclan2"},
          {Box::FirstRoster, "a1\r\n\r\na3\r\n"},
          {Box::SecondRoster, "b1\r\nb2\r\n"}};
}

struct ClickCase {
  const char* name;
  std::vector<const char16_t*> before;  // clicks that bring the pairs into the state
  const char16_t* button;
  Texts changed;                       // boxes that end different from kTyped
  std::vector<const char16_t*> shown;  // visible buttons of the four pairs
};

const std::vector<const char16_t*> kStartShown = {u"按钮4", u"按钮5", u"按钮6", u"按钮7"};

std::vector<ClickCase> ClickCases() {
  return {
      {"motto clear", {}, u"按钮4", {{Box::Motto, ""}}, {u"按钮1", u"按钮5", u"按钮6", u"按钮7"}},
      {"motto restore gives the saved value",
       {u"按钮4"},
       u"按钮1",
       {{Box::Motto, "\xD3\xD1\xD2\xEA"}},
       kStartShown},
      {"rules clear", {}, u"按钮5", {{Box::Rules, ""}}, {u"按钮4", u"按钮2", u"按钮6", u"按钮7"}},
      {"rules restore", {u"按钮5"}, u"按钮2", {{Box::Rules, "srules"}}, kStartShown},
      {"venue clear", {}, u"按钮6", {{Box::Venue, ""}}, {u"按钮4", u"按钮5", u"按钮3", u"按钮7"}},
      {"venue restore", {u"按钮6"}, u"按钮3", {{Box::Venue, "svenue"}}, kStartShown},
      {"recommend", {}, u"按钮7", kPresetFields, {u"按钮4", u"按钮5", u"按钮6", u"按钮8"}},
      {"recommend keeps the rows' buttons",
       {u"按钮4", u"按钮5", u"按钮6"},
       u"按钮7",
       kPresetFields,
       {u"按钮1", u"按钮2", u"按钮3", u"按钮8"}},
      {"last state", {u"按钮7"}, u"按钮8", StateFieldsAndRosters(), kStartShown},
      {"last state keeps the rows' buttons",
       {u"按钮4", u"按钮7"},
       u"按钮8",
       StateFieldsAndRosters(),
       {u"按钮1", u"按钮5", u"按钮6", u"按钮7"}},
      {"refresh",
       {},
       u"按钮9",
       {{Box::Time,
         "2024\xC4\xEA"
         "3\xD4\xC2"
         "5\xC8\xD5 8\xB5\xE3"
         "7\xB7\xD6"}},
       kStartShown},
      {"copy changes no control", {}, u"按钮11", {}, kStartShown},
      {"visit changes no control", {}, u"按钮12", {}, kStartShown},
  };
}

}  // namespace

// Clicks through the real buttons: each reaches its command, the pairs show and
// hide the real widgets, the output box scrolls. What the commands do is tested
// against a plain window in tests/ui.
class CommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<SettingsFile> settings_;
  fakes::FakeClock clock_;
  fakes::FakeTextClipboard clipboard_;
  fakes::FakeLinks links_;
  fakes::FakeMessages messages_;
  std::unique_ptr<Services> services_;  // the toolkit-free ones the commands use
  std::unique_ptr<MainWindow> window_;

  std::filesystem::path FilePath() const {
    return std::filesystem::path(dir_->path().toStdString()) / "settings.ini";
  }

  void WriteFile(const std::string& bytes) {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  QPlainTextEdit* Output() const {
    return window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框11"));
  }

  bool Shown(const char16_t* button) const {
    return !window_->findChild<QPushButton*>(Name(button))->isHidden();
  }

  // A user can only click what is visible.
  void Click(const char16_t* name) {
    auto* button = window_->findChild<QPushButton*>(Name(name));
    QVERIFY2(button && button->isVisible(), qPrintable(Name(name)));
    QTest::mouseClick(button, Qt::LeftButton);
  }

  void TypeEverywhere() {
    for (const auto& [box, text] : kTyped) window_->SetText(box, text);
  }

  void SetRosters(const std::string& first, const std::string& second) {
    window_->SetText(Box::FirstRoster, first);
    window_->SetText(Box::SecondRoster, second);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    WriteFile(FixtureFile());
    settings_ = std::make_unique<SettingsFile>(FilePath());
    clock_ = fakes::FakeClock();
    clipboard_.texts.clear();
    links_.opened.clear();
    services_ = std::make_unique<Services>(Services{clock_, clipboard_, links_, messages_});
    window_ = MainWindow::Create();
    QVERIFY(window_);
    // The buttons as the start-up leaves them.
    for (Button hidden :
         {Button::RestoreVenue, Button::RestoreRules, Button::RestoreMotto, Button::LastState}) {
      window_->SetShown(hidden, false);
    }
    ConnectCommands(*window_, *settings_, *services_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    window_.reset();
    services_.reset();
    settings_.reset();
    dir_.reset();
  }

  void clickFromEachPairState_data() {
    QTest::addColumn<int>("row");
    const std::vector<ClickCase> cases = ClickCases();
    for (int i = 0; i < int(cases.size()); ++i) QTest::newRow(cases[std::size_t(i)].name) << i;
  }

  void clickFromEachPairState() {
    QFETCH(int, row);
    const ClickCase c = ClickCases()[std::size_t(row)];
    for (const char16_t* button : c.before) Click(button);
    TypeEverywhere();
    const std::string fileBefore = ReadBytes(FilePath());

    Click(c.button);

    for (auto [box, text] : kTyped) {
      for (const auto& [changedBox, changedText] : c.changed) {
        if (changedBox == box) text = changedText;
      }
      QCOMPARE(Bytes(window_->Text(box)), Bytes(text));
    }
    for (const char16_t* button : kPairButtons) {
      bool expected = false;
      for (const char16_t* shown : c.shown) expected = expected || Name(shown) == Name(button);
      QVERIFY2(Shown(button) == expected, qPrintable(Name(button)));
    }
    QCOMPARE(Bytes(ReadBytes(FilePath())), Bytes(fileBefore));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir_->path().toStdString()),
                           std::filesystem::directory_iterator()),
             1);
  }

  void composeEndsAtTheLastLineOrAtTheTop() {
    std::string roster;
    for (int i = 0; i < 300; ++i) roster += "member " + std::to_string(i) + "\r\n";
    SetRosters(roster, "");
    Click(u"按钮10");
    QPlainTextEdit* out = Output();
    QScrollBar* bar = out->verticalScrollBar();
    QCOMPARE(out->textCursor().position(), out->document()->characterCount() - 1);
    QVERIFY(!out->textCursor().hasSelection());
    // The caret's line, the last, stands at the bottom of the view.
    const QRect caret = out->cursorRect();
    QVERIFY(bar->value() > 0);
    QVERIFY(out->viewport()->rect().contains(caret));
    QVERIFY(out->viewport()->rect().bottom() - caret.bottom() < caret.height());

    // From a box scrolled to its end, a sheet without lines shows its top.
    SetRosters("", "");
    Click(u"按钮10");
    QCOMPARE(out->textCursor().position(), 0);
    QCOMPARE(bar->value(), 0);
    QVERIFY(window_->Text(Box::Output).ends_with("------------------------------------------\r\n"));
  }
};

QTEST_MAIN(CommandsTest)
#include "test_windowcommands.moc"
