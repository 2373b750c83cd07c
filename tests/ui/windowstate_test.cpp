#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>

#include "support/fakes.h"
#include "ui/mainwindow.h"
#include "ui/windowstate.h"

using namespace vormaline;

namespace {

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

}  // namespace

class WindowStateTest : public QObject {
  Q_OBJECT

 private:
  fakes::FakePanels panels_;
  std::unique_ptr<MainWindow> window_;

 private slots:
  void init() {
    window_ = MainWindow::Create(panels_, WebPanelSettings{});
    QVERIFY(window_);
  }
  void cleanup() { window_.reset(); }

  // Each box feeds its own field and no other.
  void readsEveryBoxIntoItsField() {
    const QString boxes[] = {box::kMotto,    box::kRules,     box::kVenue,     box::kTime,
                             box::kPassword, box::kOrganizer, box::kFirstClan, box::kSecondClan};
    for (int i = 0; i < 8; ++i) window_->SetText(boxes[i], std::string{'f', char('1' + i)});
    window_->SetText(box::kFirstRoster, "a\r\n\r\nb\r\n");
    window_->SetText(box::kSecondRoster, "\r\n");

    const MatchSheet sheet = ReadMatchSheet(*window_);
    QCOMPARE(Bytes(sheet.motto), QByteArray("f1"));
    QCOMPARE(Bytes(sheet.rules), QByteArray("f2"));
    QCOMPARE(Bytes(sheet.venue), QByteArray("f3"));
    QCOMPARE(Bytes(sheet.time), QByteArray("f4"));
    QCOMPARE(Bytes(sheet.password), QByteArray("f5"));
    QCOMPARE(Bytes(sheet.organizer), QByteArray("f6"));
    QCOMPARE(Bytes(sheet.firstClan), QByteArray("f7"));
    QCOMPARE(Bytes(sheet.secondClan), QByteArray("f8"));
    QCOMPARE(Bytes(sheet.firstRoster), QByteArray("a\r\n\r\nb\r\n"));
    QCOMPARE(Bytes(sheet.secondRoster), QByteArray("\r\n"));

    const WorkingState state = ReadState(*window_);
    QCOMPARE(Bytes(state.fields.motto), QByteArray("f1"));
    QCOMPARE(Bytes(state.fields.rules), QByteArray("f2"));
    QCOMPARE(Bytes(state.fields.venue), QByteArray("f3"));
    QCOMPARE(Bytes(state.fields.password), QByteArray("f5"));
    QCOMPARE(Bytes(state.fields.organizer), QByteArray("f6"));
    QCOMPARE(Bytes(state.fields.firstClan), QByteArray("f7"));
    QCOMPARE(Bytes(state.fields.secondClan), QByteArray("f8"));
    // The empty rest after a final CR LF is no member; an empty line is one.
    QCOMPARE(state.firstRoster, (Roster{"a", "", "b"}));
    QCOMPARE(state.secondRoster, (Roster{""}));
  }

  void showsEveryFieldInItsBoxAndLeavesTheRest() {
    window_->SetText(box::kTime, "time");
    window_->SetText(box::kFirstRoster, "kept");
    ShowFields(*window_, EventFields{"m", "r", "v", "p", "o", "c1", "c2", ""});
    QCOMPARE(Bytes(window_->Text(box::kMotto)), QByteArray("m"));
    QCOMPARE(Bytes(window_->Text(box::kRules)), QByteArray("r"));
    QCOMPARE(Bytes(window_->Text(box::kVenue)), QByteArray("v"));
    QCOMPARE(Bytes(window_->Text(box::kPassword)), QByteArray("p"));
    QCOMPARE(Bytes(window_->Text(box::kOrganizer)), QByteArray("o"));
    QCOMPARE(Bytes(window_->Text(box::kFirstClan)), QByteArray("c1"));
    QCOMPARE(Bytes(window_->Text(box::kSecondClan)), QByteArray("c2"));
    QCOMPARE(Bytes(window_->Text(box::kTime)), QByteArray("time"));
    QCOMPARE(Bytes(window_->Text(box::kFirstRoster)), QByteArray("kept"));
  }

  void showsRostersInPlaceOfWhatTheBoxesHeld() {
    window_->SetText(box::kFirstRoster, "old\r\nlines");
    window_->SetText(box::kSecondRoster, "old");
    ShowState(*window_, WorkingState{EventFields{}, Roster{"a", "", "b|c"}, Roster{}});
    QCOMPARE(Bytes(window_->Text(box::kFirstRoster)), QByteArray("a\r\n\r\nb|c\r\n"));
    QCOMPARE(Bytes(window_->Text(box::kSecondRoster)), QByteArray());
    QCOMPARE(Bytes(window_->Text(box::kMotto)), QByteArray());
    auto* first = window_->findChild<QPlainTextEdit*>(box::kFirstRoster);
    QCOMPARE(first->textCursor().position(), first->document()->characterCount() - 1);
    QVERIFY(!first->document()->isUndoAvailable());
  }
};

QTEST_MAIN(WindowStateTest)
#include "windowstate_test.moc"
