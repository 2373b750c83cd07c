#pragma once

#include <QUrl>

#include "ui/services.h"

namespace vormaline {

// The production services: the machine's clock, the system clipboard, the
// desktop's default handler for addresses and Qt's message box.

// Reads the machine's local date and time (time zone and daylight saving applied).
class QtClock : public Clock {
 public:
  LocalTime Now() override;
};

class QtClipboard : public Clipboard {
 public:
  void PutText(const QString& text) override;
};

class QtLinkOpener : public LinkOpener {
 public:
  void Open(const std::string& address) override;
};

class QtMessageBox : public MessageBox {
 public:
  void Warn(const QString& title, const QString& text) override;
};

// What the link opener and the web panel hand to the platform for a stored
// address. An address without a scheme (the home page is stored as a bare host
// name) is read the way a browser reads a typed address, so it becomes an http
// address; on Linux the desktop would otherwise take it for a file name and open
// nothing.
QUrl AddressToUrl(const std::string& address);

}  // namespace vormaline
