#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>

#include "qt/mainwindow.h"
#include "support/qtbytes.h"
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

  // The moves themselves are tested against a plain window (tests/ui); here,
  // where the real boxes leave the caret and the undo history.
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
