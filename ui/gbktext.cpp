#include "ui/gbktext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vormaline {

namespace {
constexpr const char* kCodec = "GB18030";
}

QString FromGbk(std::string_view gbk) {
  // The converter holds back a lead byte cut off at the end of a text, waiting
  // for its trail byte, and then drops it. A line feed after the text (never a
  // trail byte) makes it show as a replacement character instead.
  QByteArray bytes(gbk.data(), static_cast<qsizetype>(gbk.size()));
  bytes.append('\n');
  QStringDecoder decode(kCodec);
  QString text = decode(bytes);
  text.chop(1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string ToGbk(const QString& text) {
  // A text that already holds CR LF (pasted from elsewhere) must not gain a second CR.
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  QStringEncoder encode(kCodec);
  const QByteArray bytes = encode(crlf);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QUrl AddressToUrl(const std::string& address) {
  if (address.empty()) return {};
  return QUrl::fromUserInput(FromGbk(address));
}

}  // namespace vormaline
