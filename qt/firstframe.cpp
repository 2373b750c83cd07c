#include "qt/firstframe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vormaline {

namespace {

class FirstFrameWatcher : public QObject {
 public:
  FirstFrameWatcher(QWindow* window, std::function<void()> then)
      : QObject(window), then_(std::move(then)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, watched, std::move(then_));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

void AfterFirstFrame(QWidget* window, std::function<void()> then) {
  QWindow* native = window->windowHandle();
  if (native && native->isExposed()) {
    QTimer::singleShot(0, native, std::move(then));
  } else if (native) {
    new FirstFrameWatcher(native, std::move(then));
  }
}

}  // namespace vormaline
