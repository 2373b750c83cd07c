#include <QTest>

#include "qt/gbktext.h"

namespace {

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

}  // namespace

class GbkTextTest : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("ascii") << QByteArray("Team A 1:0") << QStringLiteral("Team A 1:0");
    QTest::newRow("chinese") << QByteArray("\xD7\xDA\xD6\xBC") << QStringLiteral("宗旨");
    // 亅 is 0x81 0x7C: its trail byte is the roster separator '|'.
    QTest::newRow("0x7C trail byte") << QByteArray("a\x81\x7C|b") << QStringLiteral("a亅|b");
    QTest::newRow("box drawing") << QByteArray("\xA8q\xA8T\xA8r") << QStringLiteral("╭═╮");
    // Not in GBK: kept in GB18030's four-byte form.
    QTest::newRow("emoji") << QByteArray("Kim\x94\x39\xFC\x36") << QStringLiteral("Kim😀");
    QTest::newRow("lines with empty ones")
        << QByteArray("a\r\n\r\nb\r\n") << QStringLiteral("a\n\nb\n");
    QTest::newRow("only breaks") << QByteArray("\r\n\r\n") << QStringLiteral("\n\n");
    QTest::newRow("lone CR kept") << QByteArray("a\rb") << QStringLiteral("a\rb");
  }
  void roundTrip() {
    QFETCH(QByteArray, gbk);
    QFETCH(QString, text);
    const std::string bytes(gbk.constData(), std::size_t(gbk.size()));
    QCOMPARE(vormaline::FromGbk(bytes), text);
    QCOMPARE(Bytes(vormaline::ToGbk(text)), gbk);
  }

  void crlfInQtTextIsNotDoubled() {
    QCOMPARE(Bytes(vormaline::ToGbk(QStringLiteral("a\r\nb\nc"))), QByteArray("a\r\nb\r\nc"));
  }

  void brokenBytesBecomeReplacementCharacters_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("text");
    QTest::newRow("lead byte cut off at the end")
        << QByteArray("ab\x81") << QStringLiteral("ab\uFFFD");
    QTest::newRow("byte no character starts with")
        << QByteArray("a\x80!") << QStringLiteral("a\uFFFD!");
    // The reading goes on at the byte after the lead: a '?' typed there stays one.
    QTest::newRow("lead byte before a question mark")
        << QByteArray("\x81?\xD7\xDA") << QStringLiteral("\uFFFD?宗");
  }
  void brokenBytesBecomeReplacementCharacters() {
    QFETCH(QByteArray, gbk);
    QFETCH(QString, text);
    QCOMPARE(vormaline::FromGbk(std::string(gbk.constData(), std::size_t(gbk.size()))), text);
  }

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
    QCOMPARE(vormaline::AddressToUrl(address.toStdString()).toString(), url);
  }
};

QTEST_APPLESS_MAIN(GbkTextTest)
#include "test_gbktext.moc"
