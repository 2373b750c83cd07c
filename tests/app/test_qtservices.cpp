#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <ctime>

#include "app/qtservices.h"
#include "sheet/timestamp.h"

using namespace vormaline;

class QtServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void addressToUrlReadsAddressesTheWayABrowserReadsTypedOnes_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    // A bare host name must become a web address, not a file name.
    QTest::newRow("bare host") << "www.vormaline.example"
                               << "http://www.vormaline.example";
    QTest::newRow("bare host and path") << "www.vormaline.example/a/add/kzt.asp"
                                        << "http://www.vormaline.example/a/add/kzt.asp";
    QTest::newRow("http") << "http://shop.vormaline.example/?kzt"
                          << "http://shop.vormaline.example/?kzt";
    QTest::newRow("https") << "https://a.example/x"
                           << "https://a.example/x";
    QTest::newRow("empty") << ""
                           << "";
  }
  void addressToUrlReadsAddressesTheWayABrowserReadsTypedOnes() {
    QFETCH(QString, address);
    QFETCH(QString, url);
    QCOMPARE(AddressToUrl(address.toStdString()).toString(), url);
  }

  // One reading of the machine's local clock, compared with the C library's
  // own reading around it (a minute may turn in between).
  void clockReadsTheLocalDateAndTime() {
    auto local = [] {
      const std::time_t now = std::time(nullptr);
      std::tm t{};
      localtime_r(&now, &t);
      return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    };
    const LocalTime before = local();
    const LocalTime reading = QtClock().Now();
    const LocalTime after = local();
    QVERIFY(reading == before || reading == after);
    QVERIFY(reading.year >= 2024);
    const std::size_t length = TimeStampText(reading).size();
    QVERIFY2(length >= 19 && length <= 23, qPrintable(QString::number(length)));
  }

  // The whole contents are replaced; an empty text leaves the clipboard empty.
  void clipboardTakesThePlainText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("sheet") << QStringLiteral("╭═╮\n亅|😀\nx");
    QTest::newRow("empty") << QString();
  }
  void clipboardTakesThePlainText() {
    QFETCH(QString, text);
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    QtClipboard().PutText(text);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
  }
};

QTEST_MAIN(QtServicesTest)
#include "test_qtservices.moc"
