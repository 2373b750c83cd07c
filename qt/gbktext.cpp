#include "qt/gbktext.h"

#include "settings/gb18030.h"

namespace vormaline {

// The program's own GB18030 table, the one the settings files are read with:
// both directions agree with the files, and the window needs no converter
// library loaded to show its first texts.
QString FromGbk(std::string_view gbk) {
  // Broken bytes (a lead byte cut off at the end of a text) show as U+FFFD.
  QString text = QString::fromStdString(gb18030::ToUtf8(gbk, "\xEF\xBF\xBD"));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string ToGbk(const QString& text) {
  // A text that already holds CR LF (pasted from elsewhere) must not gain a second CR.
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  return gb18030::FromUtf8(crlf.toStdString());
}

QUrl AddressToUrl(const std::string& address) {
  if (address.empty()) return {};
  return QUrl::fromUserInput(FromGbk(address));
}

}  // namespace vormaline
