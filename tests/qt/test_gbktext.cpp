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
    // Code page 936's euro sign, and a private-use character's code read as
    // the character it stands for now.
    QTest::newRow("euro") << QByteArray("5\x80") << QStringLiteral("5€");
    QTest::newRow("vertical comma") << QByteArray("\xA6\xD9") << QStringLiteral("\uFE10");
    QTest::newRow("still private use") << QByteArray("\xFE\x51") << QStringLiteral("\uE816");
    QTest::newRow("beyond GBK") << QByteArray("\x95\x32\x90\x31") << QStringLiteral("\U00020087");
  }
  void roundTrip() {
    QFETCH(QByteArray, gbk);
    QFETCH(QString, text);
    const std::string bytes(gbk.constData(), std::size_t(gbk.size()));
    QCOMPARE(vormaline::FromGbk(bytes), text);
    QCOMPARE(Bytes(vormaline::ToGbk(text)), gbk);
  }

  // Every character a user can type has a code: nothing becomes "?".
  void typedCharactersTakeTheirCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("private use") << QStringLiteral("\uE78D\uE816\uE864")
                                 << QByteArray("\xA6\xD9\xFE\x51\xFE\xA0");
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) << QByteArray("\x84\x31\xA4\x37");
  }
  void typedCharactersTakeTheirCodes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QCOMPARE(Bytes(vormaline::ToGbk(text)), gbk);
  }

  void crlfInQtTextIsNotDoubled() {
    QCOMPARE(Bytes(vormaline::ToGbk(QStringLiteral("a\r\nb\nc"))), QByteArray("a\r\nb\r\nc"));
  }

  void bytesReadButNotWrittenShowAsCharacters_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("text");
    QTest::newRow("lead byte cut off at the end")
        << QByteArray("ab\x81") << QStringLiteral("ab\uFFFD");
    QTest::newRow("byte no character starts with")
        << QByteArray("a\xFF!") << QStringLiteral("a\uFFFD!");
    QTest::newRow("lead byte before CR LF")
        << QByteArray("a\xD7\r\nb") << QStringLiteral("a\uFFFD\nb");
    QTest::newRow("earlier four-byte form")
        << QByteArray("\x84\x31\x82\x36") << QStringLiteral("\uFE10");
    // The reading goes on at the byte after the lead: a '?' typed there stays one.
    QTest::newRow("lead byte before a question mark")
        << QByteArray("\x81?\xD7\xDA") << QStringLiteral("\uFFFD?宗");
  }
  void bytesReadButNotWrittenShowAsCharacters() {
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
