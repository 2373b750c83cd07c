#pragma once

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

// Hands the address to xdg-open, or to the browser named by $DEFAULT_BROWSER
// or $BROWSER, started without a copy of the program; to Qt's own search for a
// handler when there is neither.
class QtLinkOpener : public LinkOpener {
 public:
  void Open(const std::string& address) override;
};

class QtMessageBox : public MessageBox {
 public:
  void Warn(const QString& title, const QString& text) override;
};

}  // namespace vormaline
