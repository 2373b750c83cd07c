#pragma once

// Fakes of the platform services for widget tests and benchmarks: each records
// what the program asked of it and touches nothing outside the process.

#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/services.h"

namespace vormaline::fakes {

class FakeClock : public Clock {
 public:
  LocalTime Now() override {
    ++reads;
    return now;
  }
  LocalTime now{2024, 3, 5, 8, 7};
  int reads = 0;
};

class FakeClipboard : public Clipboard {
 public:
  void PutText(const QString& text) override { texts.push_back(text); }
  std::vector<QString> texts;
};

class FakeLinks : public LinkOpener {
 public:
  void Open(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> opened;
};

// Hands out a plain widget in place of the web panel, or nothing when `fail` is set.
class FakePanels : public WebPanelFactory {
 public:
  QWidget* Create(const WebPanelSettings& settings, QWidget* parent,
                  const QRect& geometry) override {
    requested.push_back(settings);
    if (fail) return nullptr;
    auto* panel = new QWidget(parent);
    panel->setGeometry(geometry);
    return panel;
  }
  bool fail = false;
  std::vector<WebPanelSettings> requested;
};

// Answers every warning at once and keeps its title and text.
class FakeMessages : public MessageBox {
 public:
  void Warn(const QString& title, const QString& text) override {
    warnings.push_back(title + "\n" + text);
  }
  std::vector<QString> warnings;
};

}  // namespace vormaline::fakes
