#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "qt/services.h"
#include "text/kepttext.h"
#include "ui/controls.h"
#include "ui/window.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vormaline {

// The program's only window, built from the layout table (ui/layout.cpp). The
// rest of the program reaches its controls by id (ui/controls.h) through the
// window interface (ui/window.h), with texts as GBK bytes and CR LF line breaks. Every
// control also carries its window name (编辑框9, 按钮10, ...) as objectName,
// for the tests and the end-to-end test.
class MainWindow : public QWidget, public Window {
  Q_OBJECT

 public:
  // Builds the hidden window with all its controls but the web panel.
  static std::unique_ptr<MainWindow> Create();
  ~MainWindow() override;

  std::string Text(Box box) const override;
  // Replaces the box's text and clears its undo history; the caret and the
  // view go to the start.
  void SetText(Box box, std::string_view gbk) override;
  // Adds to the end of a multi-line box (a roster or the output), in one step
  // that cannot be undone; the caret stays behind it with the end in view.
  // Nothing appends to a single-line box, which is left as it is.
  void Append(Box box, std::string_view gbk) override;
  void SetShown(Button button, bool shown) override;
  // QWidget::close(): the same path as the close box and Esc.
  void Close() override;
  // Runs `command` on every click of the button while the window exists.
  void OnClick(Button button, std::function<void()> command);
  // Gives a multi-line box's context menu entries of the program's own: Qt's
  // standard menu first, then whatever `addEntries` adds, each time it opens.
  void ExtendContextMenu(Box box, std::function<void(QMenu&)> addEntries);
  // The menu a right-click at `pos` (in the box's viewport) opens.
  std::unique_ptr<QMenu> ContextMenu(Box box, const QPoint& pos) const;

  // Shows the window in front, with the caret at the end of the first roster,
  // where the user goes on typing names.
  void ShowForTyping();

  // Adds the web panel 超文本浏览框1 at its place below the client area, made by
  // `panels`; null when they cannot make it. The panel lives in a window of
  // its own that is never shown: it is invisible in this window anyway, and a
  // web view joining a window already on screen makes Qt recreate that
  // window's native surface, which flickers and takes the keyboard away from
  // whoever is typing. It goes with this window.
  QWidget* AttachPanel(WebPanelFactory& panels, const WebPanelSettings& settings);

 signals:
  // Emitted once, when the window accepts a close, while every control still exists.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Sees every key press of the application first, so that Tab, Shift+Tab and
  // Esc act the same whichever control of the window has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow();
  void MoveFocusInCycle(bool backward);
  // SetText's work once the text is Qt's.
  void ShowText(Box box, const QString& text);
  QPlainTextEdit* FirstRoster() const;
  QPlainTextEdit* SecondRoster() const;

  // Each box is one of the two kinds; the other pointer is null.
  struct EditBox {
    QLineEdit* line = nullptr;
    QPlainTextEdit* multi = nullptr;
  };
  std::array<EditBox, kBoxCount> boxes_{};
  // The bytes each box was given, for what it still shows unchanged.
  std::array<KeptText, kBoxCount> kept_{};
  std::array<QPushButton*, kButtonCount> buttons_{};
  std::array<std::function<void(QMenu&)>, kBoxCount> menuEntries_{};
  bool closing_ = false;
};

}  // namespace vormaline
