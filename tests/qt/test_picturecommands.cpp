#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "qt/gbktext.h"
#include "qt/mainwindow.h"
#include "qt/picturecommands.h"
#include "qt/sheetpicture.h"
#include "support/files.h"
#include "support/qtfakes.h"

using namespace vormaline;

class PictureCommandsTest : public QObject {
  Q_OBJECT

 private:
  fakes::FakeQtServices fakes_;
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir temp_;

  QAction* Entry(QMenu& menu, const char* name) {
    return menu.findChild<QAction*>(QLatin1String(name));
  }
  std::unique_ptr<QMenu> Menu() { return window_->ContextMenu(Box::Output, QPoint(10, 10)); }
  QPlainTextEdit* OutputBox() {
    return window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框11"));
  }
  // More lines than fit in a picture even at scale 1.
  std::string TooTallText() {
    const int lines = kSheetPictureMaxPixels / SheetGrid().lineHeight;
    std::string text;
    for (int i = 0; i < lines; ++i) text += "x\r\n";
    return text;
  }

 private slots:
  void init() {
    fakes_.clipboard.images.clear();
    fakes_.messages.warnings.clear();
    fakes_.saveDialog.asked.clear();
    window_ = MainWindow::Create();
    QVERIFY(window_);
    ConnectPictureEntries(*window_, fakes_.services);
    window_->SetText(Box::Output, test::Fixture("seeded_sheet.txt"));
  }
  void cleanup() { window_.reset(); }

  void entriesFollowTheStandardMenu() {
    const std::unique_ptr<QMenu> menu = Menu();
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() > 3);
    QVERIFY(Entry(*menu, "edit-copy") && Entry(*menu, "select-all"));
    QVERIFY(actions[actions.size() - 3]->isSeparator());
    QCOMPARE(actions[actions.size() - 2]->text(), QStringLiteral("复制为图片(&I)"));
    QCOMPARE(actions[actions.size() - 1]->text(), QStringLiteral("保存为图片(&S)…"));
    QVERIFY(actions[actions.size() - 2]->isEnabled());
    QVERIFY(actions[actions.size() - 1]->isEnabled());

    window_->SetText(Box::Output, "");
    const std::unique_ptr<QMenu> empty = Menu();
    QVERIFY(!Entry(*empty, "copy-picture")->isEnabled());
    QVERIFY(!Entry(*empty, "save-picture")->isEnabled());
  }

  void copyDrawsTheTextAsItStands() {
    // A score typed into the first line of the sheet is drawn with it.
    OutputBox()->setFocus();
    OutputBox()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(OutputBox(), QStringLiteral("3:2"));
    const std::string edited = window_->Text(Box::Output);
    QVERIFY(edited.starts_with("3:2"));

    Entry(*Menu(), "copy-picture")->trigger();
    QCOMPARE(fakes_.clipboard.images.size(), std::size_t(1));
    QVERIFY(fakes_.clipboard.texts.empty());
    const QImage expected = DrawSheetPictureGbk(edited, 1).image;
    QCOMPARE(fakes_.clipboard.images[0], expected);
    QVERIFY(fakes_.messages.warnings.empty());
  }

  void tooLargeSaysSoAndDoesNothingElse() {
    window_->SetText(Box::Output, TooTallText());
    Entry(*Menu(), "copy-picture")->trigger();
    Entry(*Menu(), "save-picture")->trigger();
    QVERIFY(fakes_.clipboard.images.empty());
    QVERIFY(fakes_.saveDialog.asked.empty());
    QCOMPARE(fakes_.messages.warnings.size(), std::size_t(2));
    const int lines = kSheetPictureMaxPixels / SheetGrid().lineHeight;
    for (const QString& warning :
         {FromGbk(fakes_.messages.warnings[0]), FromGbk(fakes_.messages.warnings[1])})
      QVERIFY2(warning.contains(QStringLiteral("（%1 行），无法生成图片").arg(lines)),
               qPrintable(warning));
  }

  void saveProposesANameAndRemembersTheFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath();
    const QString name = QStringLiteral("对阵表-20240305-0807.png");  // the fake clock's time
    const QString first = temp_.filePath(QStringLiteral("a.png"));
    fakes_.saveDialog.answer = first;
    Entry(*Menu(), "save-picture")->trigger();
    QCOMPARE(fakes_.saveDialog.asked.size(), std::size_t(1));
    QCOMPARE(fakes_.saveDialog.asked[0], QDir(pictures).filePath(name));
    const QImage saved(first, "PNG");
    QCOMPARE(saved.size(), DrawSheetPictureGbk(test::Fixture("seeded_sheet.txt"), 1).image.size());

    // Cancelled: nothing is written and the folder stays the last one used.
    fakes_.saveDialog.answer.clear();
    Entry(*Menu(), "save-picture")->trigger();
    QCOMPARE(fakes_.saveDialog.asked.at(1), temp_.filePath(name));

    // A folder that does not exist: the user is told, nothing is left behind.
    fakes_.saveDialog.answer = temp_.filePath(QStringLiteral("gone/b.png"));
    Entry(*Menu(), "save-picture")->trigger();
    QCOMPARE(fakes_.messages.warnings.size(), std::size_t(1));
    QVERIFY(FromGbk(fakes_.messages.warnings[0]).contains(QStringLiteral("无法保存图片")));
    QVERIFY(!QFile::exists(fakes_.saveDialog.answer));
    QCOMPARE(fakes_.saveDialog.asked.at(2), temp_.filePath(name));
  }
};

QTEST_MAIN(PictureCommandsTest)
#include "test_picturecommands.moc"
