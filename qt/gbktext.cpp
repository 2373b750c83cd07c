#include "qt/gbktext.h"

#include "text/kepttext.h"

namespace vormaline {

// The program's one codec (text/), the one the settings files are read with:
// the window needs no converter library loaded to show its first texts.
QString FromGbk(std::string_view gbk) { return ToQString(ShownText(gbk)); }

std::string ToGbk(const QString& text) { return TextBytes(View(text)); }

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

QUrl AddressToUrl(const std::string& address) {
  if (address.empty()) return {};
  return QUrl::fromUserInput(FromGbk(address));
}

}  // namespace vormaline
