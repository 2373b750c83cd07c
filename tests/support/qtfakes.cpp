#include "support/qtfakes.h"

#include <QApplication>
#include <QWidget>

namespace vormaline::fakes {

void FakeClipboard::PutText(std::string_view gbk) { texts.emplace_back(gbk); }

void FakeClipboard::PutImage(const QImage& image) { images.push_back(image); }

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

QString FakeSaveDialog::AskSaveFile(const QString&, const QString& proposed) {
  asked.push_back(proposed);
  return answer;
}

}  // namespace vormaline::fakes
