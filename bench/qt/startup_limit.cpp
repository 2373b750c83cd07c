// The limit the program's start-up is measured against: a window of the same
// size holding nothing but one web view that loads the same page.
#include <unistd.h>

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include "ui/addresses.h"

int main(int argc, char* argv[]) {
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(568, 298);
  auto* view = new QWebEngineView(&window);
  view->setGeometry(4, 301, 560, 65);
  view->load(QUrl::fromUserInput(QString::fromLatin1(vormaline::kPanelPage)));
  window.show();
  return QApplication::exec();
}
