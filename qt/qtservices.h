#pragma once

#include "qt/services.h"

namespace vormaline {

// The production services: the system clipboard, the
// desktop's default handler for addresses, Qt's message box and file dialog.

// The platform's plain text is Unicode: the GBK text crosses once, and Qt
// hands it over with the line ends the platform expects (CR LF becoming '\n').
class QtClipboard : public PictureClipboard {
 public:
  void PutText(std::string_view gbk) override;
  // Offered as image/png (and the other image types Qt knows) to whoever pastes.
  void PutImage(const QImage& image) override;
};

// Hands the address to xdg-open, or to the browser named by $DEFAULT_BROWSER
// or $BROWSER, started without a copy of the program; to Qt's own search for a
// handler when there is neither.
class QtLinkOpener : public LinkOpener {
 public:
  void Open(const std::string& address) override;
};

class QtMessageBox : public MessageBoxService {
 public:
  void Warn(std::string_view titleGbk, std::string_view textGbk) override;
};

// Qt's save dialog, in front of the active window, for PNG files.
class QtSaveDialog : public SaveDialog {
 public:
  QString AskSaveFile(const QString& title, const QString& proposed) override;
};

}  // namespace vormaline
