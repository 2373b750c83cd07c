#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "ui/services.h"

namespace vormaline {

// The program's only window. Every control carries its name (编辑框9, 按钮10, ...)
// as objectName; the rest of the program reaches controls by that name only,
// through the operations below, with texts as GBK bytes and CR LF line breaks.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the hidden window with all its controls and the web panel. Returns
  // null when a control (the web panel) cannot be created.
  static std::unique_ptr<MainWindow> Create(WebPanelFactory& webPanels,
                                            const WebPanelSettings& panel);
  ~MainWindow() override;

  std::string Text(const QString& control) const;
  void SetText(const QString& control, std::string_view gbk);
  // Moves the caret to the end, keeps it in view and inserts there; not undoable.
  void Append(const QString& control, std::string_view gbk);
  void SetShown(const QString& control, bool shown);
  // QWidget::close() is the fifth operation: the same path as the close box and Esc.

 signals:
  // Emitted once, when the window accepts a close, while every control still exists.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Sees every key press of the application first, so that Tab, Shift+Tab and
  // Esc act the same whichever control (the web panel included) has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow();
  QWidget* Find(const QString& control) const;
  void MoveFocusInCycle(bool backward);

  QWidget* firstRoster_ = nullptr;
  QWidget* secondRoster_ = nullptr;
  bool closing_ = false;
};

}  // namespace vormaline
