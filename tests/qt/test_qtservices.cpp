#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <memory>

#include "qt/program.h"
#include "qt/qtservices.h"
#include "sheet/timestamp.h"
#include "support/files.h"
#include "ui/systemclock.h"

using namespace vormaline;

class QtServicesTest : public QObject {
  Q_OBJECT

 private slots:
  // One reading of the machine's local clock, compared with the C library's
  // own reading around it (a minute may turn in between).
  // The one clock of the window and the command line.
  void clockReadsTheLocalDateAndTime() {
    auto local = [] {
      const std::time_t now = std::time(nullptr);
      std::tm t{};
      localtime_r(&now, &t);
      return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    };
    const LocalTime before = local();
    const LocalTime reading = SystemClock().Now();
    const LocalTime after = local();
    QVERIFY(reading == before || reading == after);
    QVERIFY(reading.year >= 2024);
    const std::size_t length = TimeStampText(reading).size();
    QVERIFY2(length >= 19 && length <= 23, qPrintable(QString::number(length)));
  }

  // The whole contents are replaced by the Unicode form of the GBK text, CR LF
  // becoming '\n'; an empty text leaves the clipboard empty. 亅 ends in the
  // byte of "|"; the emoji exists only in four-byte GB18030.
  void clipboardTakesThePlainText_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("text");
    QTest::newRow("sheet") << QByteArray("\xA8q\xA8T\xA8r\r\n\x81\x7C|\x94\x39\xFC\x36\r\nx")
                           << QStringLiteral("╭═╮\n亅|😀\nx");
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void clipboardTakesThePlainText() {
    QFETCH(QByteArray, gbk);
    QFETCH(QString, text);
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    QtClipboard().PutText(gbk.toStdString());
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
  }

  void clipboardTakesThePicture() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(3, 4, qRgb(0x20, 0x20, 0x20));
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    QtClipboard().PutImage(image);
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), image);
  }

  // Qt's own entries of an edit box's menu, in the window's language.
  void standardMenuSpeaksChinese() {
    QVERIFY(InstallQtTranslation(*qApp));
    QPlainTextEdit edit;
    edit.setPlainText(QStringLiteral("x"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
    QVERIFY(copy);
    QCOMPARE(copy->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("复制(&C)"));
  }

  // The handler gets the address as its one argument, in a session of its
  // own, and is reaped once it ends (no zombie left behind).
  void linkOpenerStartsTheHandlerAndReapsIt_data() {
    QTest::addColumn<QString>("handler");
    QTest::newRow("xdg-open") << "xdg-open";
    QTest::newRow("BROWSER") << "my-browser";
  }
  void linkOpenerStartsTheHandlerAndReapsIt() {
    QFETCH(QString, handler);
    test::TempFolder folder;
    const std::filesystem::path out = folder.path() / "out";
    const std::filesystem::path script = folder.path() / handler.toStdString();
    // Writes its process id, its session id and its arguments.
    test::WriteBytes(script,
                     "#!/bin/sh\nread -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
                     "echo \"$$ $sid $*\" > \"$OUT.tmp\" && /bin/mv \"$OUT.tmp\" \"$OUT\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // Only the fake: a real xdg-open on the machine must not be found.
    qputenv("PATH", QFile::encodeName(QString::fromStdString(folder.path().string())));
    qputenv("OUT", QFile::encodeName(QString::fromStdString(out.string())));
    if (handler != "xdg-open") qputenv("BROWSER", QFile::encodeName(handler));
    QtLinkOpener().Open("www.vormaline.example");
    qputenv("PATH", path);
    qunsetenv("BROWSER");

    QTRY_VERIFY(std::filesystem::exists(out));
    const QStringList words =
        QString::fromStdString(test::ReadBytes(out)).split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(words.size(), 3);
    QCOMPARE(words[0].trimmed(), words[1].trimmed());  // leads its own session
    QCOMPARE(words[2].trimmed(), QStringLiteral("http://www.vormaline.example"));
    QTRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + words[0]));
  }
};

QTEST_MAIN(QtServicesTest)
#include "test_qtservices.moc"
