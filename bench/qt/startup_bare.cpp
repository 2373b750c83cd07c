// The floor under the program's start-up: a Qt Widgets window of the same size
// with nothing in it and no web engine linked.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(568, 298);
  window.show();
  return QApplication::exec();
}
