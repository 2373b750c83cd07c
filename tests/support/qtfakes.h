#pragma once

// Fakes of the Qt front end's own services, beside the toolkit-free ones of
// support/fakes.h.

#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "qt/services.h"
#include "support/fakes.h"

class QWidget;

namespace vormaline::fakes {

class FakeClipboard : public PictureClipboard {
 public:
  void PutText(std::string_view gbk) override;
  void PutImage(const QImage& image) override;
  std::vector<std::string> texts;  // GBK
  std::vector<QImage> images;
};

// Hands out a plain widget in place of the web panel. `available` false: the
// panel's files are missing; `fail`: they are there but make no panel.
class FakePanels : public WebPanelFactory {
 public:
  bool Available() override;
  QWidget* Create(const WebPanelSettings& settings, QWidget* parent,
                  const QRect& geometry) override;
  QString Failure() const override;
  bool available = true;
  bool fail = false;
  int availabilityChecks = 0;
  std::vector<WebPanelSettings> requested;
  // For each request: whether some window was on screen already.
  std::vector<bool> windowShownBefore;
};

// Answers every question at once with `answer` (empty: cancelled) and keeps what it proposed.
class FakeSaveDialog : public SaveDialog {
 public:
  QString AskSaveFile(const QString& title, const QString& proposed) override;
  QString answer;
  std::vector<QString> asked;
};

// One of each, wired into QtServices.
struct FakeQtServices {
  FakeClock clock;
  FakeClipboard clipboard;
  FakeLinks links;
  FakePanels panels;
  FakeMessages messages;
  FakeSaveDialog saveDialog;
  QtServices services{clock, clipboard, links, &panels, messages, saveDialog};
};

}  // namespace vormaline::fakes
