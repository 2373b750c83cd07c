#include "support/fakes.h"

#include <QApplication>
#include <QWidget>

namespace vormaline::fakes {

LocalTime FakeClock::Now() {
  ++reads;
  return now;
}

void FakeClipboard::PutText(const QString& text) { texts.push_back(text); }

void FakeLinks::Open(const std::string& address) { opened.push_back(address); }

bool FakePanels::Available() {
  ++availabilityChecks;
  return available;
}

QWidget* FakePanels::Create(const WebPanelSettings& settings, QWidget* parent,
                            const QRect& geometry) {
  requested.push_back(settings);
  bool shown = false;
  for (QWidget* widget : QApplication::topLevelWidgets()) shown |= widget->isVisible();
  windowShownBefore.push_back(shown);
  if (fail) return nullptr;
  auto* panel = new QWidget(parent);
  panel->setGeometry(geometry);
  return panel;
}

QString FakePanels::Failure() const { return fail ? QStringLiteral("no panel today") : QString(); }

void FakeMessages::Warn(const QString& title, const QString& text) {
  warnings.push_back(title + "\n" + text);
}

}  // namespace vormaline::fakes
