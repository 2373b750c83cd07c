#include "app/qtservices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>
#include <ctime>

#include "ui/gbktext.h"

namespace vormaline {

LocalTime QtClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

void QtClipboard::PutText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QUrl AddressToUrl(const std::string& address) {
  if (address.empty()) return {};
  return QUrl::fromUserInput(FromGbk(address));
}

void QtLinkOpener::Open(const std::string& address) {
  // The desktop starts its handler detached; whether it succeeds is its own business.
  const QUrl url = AddressToUrl(address);
  if (url.isValid()) QDesktopServices::openUrl(url);
}

void QtMessageBox::Warn(const QString& title, const QString& text) {
  QMessageBox::warning(nullptr, title, text);
}

}  // namespace vormaline
