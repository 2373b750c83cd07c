// What any window with the program's texts pays, for reading the start-up
// figures: a window of the same size built from the same layout table with
// plain Qt controls, in the same Chinese interface face, showing the same
// captions, seeded field texts and usage text, and nothing else of the program
// (no settings file, no colours, no icon, no badge face, no shop page).
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <string_view>

#include "qt/gbktext.h"
#include "support/seededtext.h"
#include "ui/layout.h"
#include "ui/usagetext.h"

namespace {

using vormaline::Box;
namespace layout = vormaline::layout;

using vormaline::bench::SeededText;

QString Caption(const layout::Control& control) {
  return control.caption ? QString::fromUtf8(control.caption) : QString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(layout::kClientWidth, layout::kClientHeight);
  QFont font = QApplication::font();
  font.setPixelSize(12);
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                    QFontInfo(font).family()});
  window.setFont(font);

  std::array<QWidget*, 4> groups = {&window, nullptr, nullptr, nullptr};
  for (const layout::Control& control : layout::Controls()) {
    QWidget* parent = groups.at(std::size_t(control.group));
    QWidget* widget = nullptr;
    switch (control.kind) {
      case layout::Kind::GroupBox:
        widget = groups.at(std::size_t(control.number)) = new QGroupBox(Caption(control), parent);
        break;
      case layout::Kind::Label:
        widget = new QLabel(Caption(control), parent);
        break;
      case layout::Kind::LineEdit:
        widget = new QLineEdit(vormaline::FromGbk(SeededText(control.number)), parent);
        break;
      case layout::Kind::TextEdit:
        widget = new QPlainTextEdit(parent);
        break;
      case layout::Kind::Button:
        widget = new QPushButton(Caption(control), parent);
        break;
    }
    widget->setGeometry(control.place.x, control.place.y, control.place.width,
                        control.place.height);
    if (control.kind == layout::Kind::TextEdit) {
      // A roster is stored as names joined by '|', one a line in its box.
      const QString text =
          Box(control.number) == Box::Output
              ? QString::fromUtf8(vormaline::UsageTextUtf8())
              : vormaline::FromGbk(SeededText(control.number)).replace(u'|', u'\n');
      static_cast<QPlainTextEdit*>(widget)->setPlainText(text);
    }
  }
  window.show();
  return QApplication::exec();
}
