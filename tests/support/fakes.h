#pragma once

// Fakes of the platform services for the widget and program tests and the
// benchmarks: each records what the program asked of it and touches nothing
// outside the process.

#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "ui/services.h"

class QWidget;

namespace vormaline::fakes {

// Always reads the same time, 2024年3月5日 8点7分 unless a test sets another.
class FakeClock : public Clock {
 public:
  LocalTime Now() override;
  LocalTime now{2024, 3, 5, 8, 7};
  int reads = 0;
};

class FakeClipboard : public Clipboard {
 public:
  void PutText(const QString& text) override;
  std::vector<QString> texts;
};

class FakeLinks : public LinkOpener {
 public:
  void Open(const std::string& address) override;
  std::vector<std::string> opened;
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

// Answers every warning at once and keeps its title and text.
class FakeMessages : public MessageBox {
 public:
  void Warn(const QString& title, const QString& text) override;
  std::vector<QString> warnings;
};

// One of each, wired into a Services.
struct FakeServices {
  FakeClock clock;
  FakeClipboard clipboard;
  FakeLinks links;
  FakePanels panels;
  FakeMessages messages;
  Services services{clock, clipboard, links, &panels, messages};
};

}  // namespace vormaline::fakes
