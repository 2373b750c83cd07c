#include <QClipboard>
#include <QGuiApplication>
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

#include "settings/settingsfile.h"
#include "settings/settingskeys.h"
#include "support/fakes.h"
#include "ui/addresses.h"
#include "ui/commands.h"
#include "ui/mainwindow.h"
#include "ui/qtservices.h"
#include "ui/windowstate.h"

using namespace vormaline;
namespace k = vormaline::settingskeys;

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

QString Name(const char16_t* name) { return QString::fromUtf16(name); }

// A settings file whose two sections differ from each other, from the seeds
// and from what the tests type. The stored rosters end with "|", as after a close.
std::string FixtureFile() {
  std::string file;
  auto section = [&](std::string_view name) { file.append("[").append(name).append("]\r\n"); };
  auto item = [&](std::string_view key, std::string_view value) {
    file.append(key).append("=").append(value).append("\r\n");
  };
  section(k::kPresetSection);
  item(k::kMotto, "pmotto");
  item(k::kRules, "prules");
  item(k::kVenue, "pvenue");
  item(k::kPassword, "ppass");
  item(k::kOrganizer, "porg");
  item(k::kFirstClan, "pclan1");
  item(k::kSecondClan, "pclan2");
  section(k::kStateSection);
  item(k::kMotto, "\xD3\xD1\xD2\xEA");
  item(k::kRules, "srules");
  item(k::kVenue, "svenue");
  item(k::kPassword, "spass");
  item(k::kOrganizer, "sorg");
  item(k::kFirstClan, "sclan1");
  item(k::kSecondClan, "sclan2");
  item(k::kFirstRoster, "a1||a3|");
  item(k::kSecondRoster, "b1|b2|");
  return file;
}

// What the boxes hold before each click: none of it is in the settings file.
const std::vector<std::pair<const char16_t*, std::string>> kTyped = {
    {u"编辑框1", "t1"},         {u"编辑框2", "t2"}, {u"编辑框3", "t3"},        {u"编辑框4", "t4"},
    {u"编辑框5", "t5"},         {u"编辑框6", "t6"}, {u"编辑框7", "t7"},        {u"编辑框8", "t8"},
    {u"编辑框9", "x\r\ny\r\n"}, {u"编辑框10", "z"}, {u"编辑框11", "my notes"},
};

const char16_t* const kPairButtons[] = {u"按钮1", u"按钮2", u"按钮3", u"按钮4",
                                        u"按钮5", u"按钮6", u"按钮7", u"按钮8"};

using Texts = std::vector<std::pair<const char16_t*, std::string>>;

const Texts kPresetFields = {{u"编辑框1", "pmotto"}, {u"编辑框2", "prules"}, {u"编辑框3", "pvenue"},
                             {u"编辑框5", "ppass"},  {u"编辑框6", "porg"},   {u"编辑框7", "pclan1"},
                             {u"编辑框8", "pclan2"}};

Texts StateFieldsAndRosters() {
  return {{u"编辑框1", "\xD3\xD1\xD2\xEA"},
          {u"编辑框2", "srules"},
          {u"编辑框3", "svenue"},
          {u"编辑框5", "spass"},
          {u"编辑框6", "sorg"},
          {u"编辑框7", "sclan1"},
          {u"编辑框8", "sclan2"},
          {u"编辑框9", "a1\r\n\r\na3\r\n"},
          {u"编辑框10", "b1\r\nb2\r\n"}};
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
      {"motto clear", {}, u"按钮4", {{u"编辑框1", ""}}, {u"按钮1", u"按钮5", u"按钮6", u"按钮7"}},
      {"motto restore gives the saved value",
       {u"按钮4"},
       u"按钮1",
       {{u"编辑框1", "\xD3\xD1\xD2\xEA"}},
       kStartShown},
      {"rules clear", {}, u"按钮5", {{u"编辑框2", ""}}, {u"按钮4", u"按钮2", u"按钮6", u"按钮7"}},
      {"rules restore", {u"按钮5"}, u"按钮2", {{u"编辑框2", "srules"}}, kStartShown},
      {"venue clear", {}, u"按钮6", {{u"编辑框3", ""}}, {u"按钮4", u"按钮5", u"按钮3", u"按钮7"}},
      {"venue restore", {u"按钮6"}, u"按钮3", {{u"编辑框3", "svenue"}}, kStartShown},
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
       {{u"编辑框4",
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

class CommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<SettingsFile> settings_;
  fakes::FakeClock clock_;
  QtClipboard clipboard_;
  fakes::FakeLinks links_;
  fakes::FakePanels panels_;
  fakes::FakeMessages messages_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<MainWindow> window_;

  std::filesystem::path FilePath() const {
    return std::filesystem::path(dir_->path().toStdString()) / "settings.ini";
  }

  void WriteFile(const std::string& bytes) {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  QPlainTextEdit* Output() const { return window_->findChild<QPlainTextEdit*>(box::kOutput); }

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
    for (const auto& [name, text] : kTyped) window_->SetText(Name(name), text);
  }

  void SetRosters(const std::string& first, const std::string& second) {
    window_->SetText(box::kFirstRoster, first);
    window_->SetText(box::kSecondRoster, second);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    WriteFile(FixtureFile());
    settings_ = std::make_unique<SettingsFile>(FilePath());
    clock_ = fakes::FakeClock();
    links_.opened.clear();
    services_ =
        std::make_unique<Services>(Services{clock_, clipboard_, links_, panels_, messages_});
    window_ = MainWindow::Create(panels_, WebPanelSettings{});
    QVERIFY(window_);
    // The buttons as the start-up leaves them.
    for (const char16_t* hidden : {u"按钮3", u"按钮2", u"按钮1", u"按钮8"}) {
      window_->SetShown(Name(hidden), false);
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

    for (auto [name, text] : kTyped) {
      for (const auto& [changedName, changedText] : c.changed) {
        if (Name(changedName) == Name(name)) text = changedText;
      }
      QCOMPARE(QByteArray::fromStdString(window_->Text(Name(name))),
               QByteArray::fromStdString(text));
    }
    for (const char16_t* button : kPairButtons) {
      bool expected = false;
      for (const char16_t* shown : c.shown) expected = expected || Name(shown) == Name(button);
      QVERIFY2(Shown(button) == expected, qPrintable(Name(button)));
    }
    QCOMPARE(QByteArray::fromStdString(ReadBytes(FilePath())),
             QByteArray::fromStdString(fileBefore));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir_->path().toStdString()),
                           std::filesystem::directory_iterator()),
             1);
  }

  void refreshReadsTheClockOnce() {
    Click(u"按钮9");
    QCOMPARE(clock_.reads, 1);
    clock_.now = LocalTime{2025, 12, 31, 23, 59};
    Click(u"按钮9");
    QCOMPARE(QByteArray::fromStdString(window_->Text(box::kTime)),
             QByteArray("2025\xC4\xEA"
                        "12\xD4\xC2"
                        "31\xC8\xD5 23\xB5\xE3"
                        "59\xB7\xD6"));
  }

  void restoreReadsTheFileAtTheClick() {
    Click(u"按钮6");
    std::string changed = FixtureFile();
    changed.replace(changed.find("svenue"), 6, "new venue");
    WriteFile(changed);
    Click(u"按钮3");
    QCOMPARE(QByteArray::fromStdString(window_->Text(box::kVenue)), QByteArray("new venue"));
  }

  void fileDeletedDuringTheRun() {
    TypeEverywhere();
    std::filesystem::remove(FilePath());
    Click(u"按钮7");
    for (const QString& field : {box::kMotto, box::kRules, box::kVenue, box::kPassword,
                                 box::kOrganizer, box::kFirstClan, box::kSecondClan}) {
      QVERIFY2(window_->Text(field).empty(), qPrintable(field));
    }
    QCOMPARE(window_->Text(box::kFirstRoster), std::string("x\r\ny\r\n"));
    QCOMPARE(window_->Text(box::kTime), std::string("t4"));
    Click(u"按钮8");
    QVERIFY(window_->Text(box::kFirstRoster).empty());
    QVERIFY(window_->Text(box::kSecondRoster).empty());
    window_->SetText(box::kMotto, "typed");
    Click(u"按钮4");
    Click(u"按钮1");
    QVERIFY(window_->Text(box::kMotto).empty());
    QVERIFY(!std::filesystem::exists(FilePath()));
  }

  void composeReplacesWhateverTheBoxHeld() {
    window_->SetText(box::kFirstClan, "Alpha");
    window_->SetText(box::kSecondClan, "\xC1\xFA");
    window_->SetText(box::kMotto, "m");
    window_->SetText(box::kRules, "r");
    window_->SetText(box::kTime, "t");
    window_->SetText(box::kVenue, "v");
    window_->SetText(box::kOrganizer, "o");
    window_->SetText(box::kPassword, "p");
    SetRosters("A1", "\r\nB2\r\n");
    window_->SetText(box::kOutput, "my own notes\r\n");
    const std::string expected =
        "\xA8q\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
        "\xA8T\xA8T\xA8T\xA8r\r\n\xA8U\xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE \xA3\xD6\xA3\xCF\xA3"
        "\xD2\xA3\xCD\xA3\xC1\xA3\xCC\xA3\xC9\xA3\xCE\xA3\xC5 \xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1"
        "\xFE\xA8U\r\n\xA8t\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
        "\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8s\r\n"
        "  \xA1\xBC"
        "Alpha\xA1\xBD\xBC\xD2\xD7\xE5\xA1\xF1 VS \xA1\xF1\xBC\xD2\xD7\xE5\xA1\xBC\xC1"
        "\xFA\xA1\xBD \r\n------------------------------------------\r\n\xA1\xBE\xD7\xDA\xD6\xBC"
        "\xA1\xBFm\r\n\xA1\xBE\xB9\xE6\xD4\xF2\xA1\xBFr\r\n\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBFt\r\n"
        "\xA1\xBE\xB5\xD8\xB5\xE3\xA1\xBFv\r\n------------------------------------------\r\n\xA1"
        "\xBC\xD7\xE9\xD6\xAF\xD5\xDF\xA3\xBAo\xA1\xBD\xA1\xBC\xCD\xB3\xD2\xBB\xC3\xDC\xC2\xEB\xA3"
        "\xBAp\xA1\xBD\r\n------------------------------------------\r\n"
        "1\xA1\xA2"
        "A1 []VS[] \r\n"
        "2\xA1\xA2 []VS[] B2\r\n";
    const std::string fileBefore = ReadBytes(FilePath());

    Click(u"按钮10");
    QCOMPARE(QByteArray::fromStdString(window_->Text(box::kOutput)),
             QByteArray::fromStdString(expected));
    Click(u"按钮10");
    QCOMPARE(QByteArray::fromStdString(window_->Text(box::kOutput)),
             QByteArray::fromStdString(expected));

    QCOMPARE(window_->Text(box::kFirstRoster), std::string("A1"));
    QCOMPARE(window_->Text(box::kSecondRoster), std::string("\r\nB2\r\n"));
    QCOMPARE(window_->Text(box::kFirstClan), std::string("Alpha"));
    QCOMPARE(ReadBytes(FilePath()), fileBefore);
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
    QVERIFY(
        window_->Text(box::kOutput).ends_with("------------------------------------------\r\n"));
  }

  void copyOfTheUsageText() {
    Click(u"按钮11");
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    QCOMPARE(lines.size(), 18);
    QVERIFY(!copied.contains(u'\r'));
    QCOMPARE(lines[0], QStringLiteral("╭════════════════════╮"));
    QCOMPARE(lines[3], QStringLiteral("  使用说明："));
    QCOMPARE(lines[17], QStringLiteral(" 联系QQ：") + QString::fromUtf8(kContact));
  }

  void copyOfASheet() {
    window_->SetText(box::kFirstClan, "Alpha");
    window_->SetText(box::kSecondClan, "\xC1\xFA");
    for (const QString& field :
         {box::kMotto, box::kRules, box::kTime, box::kVenue, box::kOrganizer, box::kPassword}) {
      window_->SetText(field, "");
    }
    SetRosters("\xD6\xA7\xB3\xD6|\r\n", "B");
    Click(u"按钮10");
    Click(u"按钮11");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("╭════════════════════╮\n"
                            "║〓★★★〓 ＶＯＲＭＡＬＩＮＥ 〓★★★〓║\n"
                            "╰════════════════════╯\n"
                            "  〖Alpha〗家族● VS ●家族〖龙〗 \n"
                            "------------------------------------------\n"
                            "【宗旨】\n【规则】\n【时间】\n【地点】\n"
                            "------------------------------------------\n"
                            "〖组织者：〗〖统一密码：〗\n"
                            "------------------------------------------\n"
                            "1、支持| []VS[] B\n"));
  }

  void copyOfAnEmptyBoxEmptiesTheClipboard() {
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    window_->SetText(box::kOutput, "");
    Click(u"按钮11");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
  }

  void copyKeepsCharactersBeyondGbkAndTrailBytes() {
    // 亅 ends in the byte of "|"; the emoji exists only in four-byte GB18030.
    window_->SetText(box::kOutput, "\x81\x7C|\x94\x39\xFC\x36\r\nx");
    Click(u"按钮11");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("亅|😀\nx"));
  }

  void visitOpensTheHomePageEveryClick() {
    Click(u"按钮12");
    Click(u"按钮12");
    QCOMPARE(links_.opened, (std::vector<std::string>{kHomePage, kHomePage}));
  }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
