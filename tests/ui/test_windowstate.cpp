#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>

#include "support/fakes.h"
#include "support/qtbytes.h"
#include "ui/mainwindow.h"
#include "ui/windowstate.h"

using namespace vormaline;
using test::Bytes;

class WindowStateTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> window_;

 private slots:
  void init() {
    window_ = MainWindow::Create();
    QVERIFY(window_);
  }
  void cleanup() { window_.reset(); }

  // Each box feeds its own field and no other.
  void readsEveryBoxIntoItsField() {
    const Box boxes[] = {Box::Motto,    Box::Rules,     Box::Venue,     Box::Time,
                         Box::Password, Box::Organizer, Box::FirstClan, Box::SecondClan};
    for (int i = 0; i < 8; ++i) window_->SetText(boxes[i], std::string{'f', char('1' + i)});
    window_->SetText(Box::FirstRoster, "a\r\n\r\nb\r\n");
    window_->SetText(Box::SecondRoster, "\r\n");

    const MatchSheet sheet{EventFields{.motto = "f1",
                                       .rules = "f2",
                                       .venue = "f3",
                                       .password = "f5",
                                       .organizer = "f6",
                                       .firstClan = "f7",
                                       .secondClan = "f8",
                                       .time = "f4"},
                           "a\r\n\r\nb\r\n", "\r\n"};
    QVERIFY(ReadMatchSheet(*window_) == sheet);

    EventFields stored = sheet;
    stored.time = {};  // never stored
    // The empty rest after a final CR LF is no member; an empty line is one.
    QVERIFY(ReadState(*window_) == (WorkingState{stored, Roster{"a", "", "b"}, Roster{""}}));
  }

  void showsEveryFieldInItsBoxAndLeavesTheRest() {
    window_->SetText(Box::Time, "time");
    window_->SetText(Box::FirstRoster, "kept");
    ShowFields(*window_, EventFields{"m", "r", "v", "p", "o", "c1", "c2", "not shown"});
    QCOMPARE(Bytes(window_->Text(Box::Motto)), QByteArray("m"));
    QCOMPARE(Bytes(window_->Text(Box::Rules)), QByteArray("r"));
    QCOMPARE(Bytes(window_->Text(Box::Venue)), QByteArray("v"));
    QCOMPARE(Bytes(window_->Text(Box::Password)), QByteArray("p"));
    QCOMPARE(Bytes(window_->Text(Box::Organizer)), QByteArray("o"));
    QCOMPARE(Bytes(window_->Text(Box::FirstClan)), QByteArray("c1"));
    QCOMPARE(Bytes(window_->Text(Box::SecondClan)), QByteArray("c2"));
    QCOMPARE(Bytes(window_->Text(Box::Time)), QByteArray("time"));
    QCOMPARE(Bytes(window_->Text(Box::FirstRoster)), QByteArray("kept"));
  }

  void showsRostersInPlaceOfWhatTheBoxesHeld() {
    window_->SetText(Box::FirstRoster, "old\r\nlines");
    window_->SetText(Box::SecondRoster, "old");
    ShowState(*window_, WorkingState{EventFields{}, Roster{"a", "", "b|c"}, Roster{}});
    QCOMPARE(Bytes(window_->Text(Box::FirstRoster)), QByteArray("a\r\n\r\nb|c\r\n"));
    QCOMPARE(Bytes(window_->Text(Box::SecondRoster)), QByteArray());
    QCOMPARE(Bytes(window_->Text(Box::Motto)), QByteArray());
    auto* first = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框9"));
    QCOMPARE(first->textCursor().position(), first->document()->characterCount() - 1);
    QVERIFY(!first->document()->isUndoAvailable());
  }
};

QTEST_MAIN(WindowStateTest)
#include "test_windowstate.moc"
