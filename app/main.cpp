#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <filesystem>

#include "app/program.h"
#include "app/qtservices.h"
#include "app/webpanel.h"
#include "settings/location.h"

int main(int argc, char* argv[]) {
  // Chromium refuses to run its sandbox for root and takes the whole process
  // down. The panel only ever shows our own fixed page, so root runs it
  // without; everyone else keeps the sandbox.
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  // The embedded web view shares OpenGL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The command line is not the program's business: Qt sees the program name only.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication app(qtArgc, qtArgv);

  const QString programDir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(programDir);
  // Beside the program when this user may write there, else in the user's
  // own folder; decided once, for the whole run.
  const vormaline::SettingsPlace place = vormaline::ChooseSettingsPlace(
      std::filesystem::path(QFile::encodeName(programDir).toStdString()),
      vormaline::SettingsEnvironment::FromProcess());

  vormaline::QtClock clock;
  vormaline::QtClipboard clipboard;
  vormaline::QtLinkOpener links;
  vormaline::WebEnginePanelFactory webPanels;
  vormaline::QtMessageBox messages;
  vormaline::Services services{clock, clipboard, links, webPanels, messages};
  return vormaline::RunProgram(services, place);
}
