#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <filesystem>

#include "qt/fontpreload.h"
#include "qt/program.h"
#include "qt/qtservices.h"
#if VORMALINE_WEB_PANEL
#include "qt/panelmodule.h"
#endif
#include "settings/location.h"
#include "ui/systemclock.h"

int main(int argc, char* argv[]) {
  // Chromium refuses to run its sandbox for root and takes the whole process
  // down. Root runs the engine without it, and the panel then stays offline.
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  // No Qt::AA_ShareOpenGLContexts here: it makes the application object build
  // an OpenGL context, loading the whole driver before the first frame. The
  // web panel module sets it up when it is loaded, after the window is shown.
  // The command line is not the program's business: Qt sees the program name only.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  vormaline::FontConfigPreload fontConfig;
  QApplication app(qtArgc, qtArgv);
  fontConfig.Wait();
  vormaline::InstallQtTranslation(app);

  const QString programDir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(programDir);
  // Beside the program when this user may write there, else in the user's
  // own folder; decided once, for the whole run.
  const vormaline::SettingsPlace place = vormaline::ChooseSettingsPlace(
      std::filesystem::path(QFile::encodeName(programDir).toStdString()),
      vormaline::SettingsEnvironment::FromProcess());

  vormaline::SystemClock clock;
  vormaline::QtClipboard clipboard;
  vormaline::QtLinkOpener links;
  vormaline::QtMessageBox messages;
#if VORMALINE_WEB_PANEL
  vormaline::PanelModule webPanel;
  vormaline::WebPanelFactory* webPanels = &webPanel;
#else
  vormaline::WebPanelFactory* webPanels = nullptr;
#endif
  vormaline::QtSaveDialog saveDialog;
  vormaline::QtServices services{clock, clipboard, links, webPanels, messages, saveDialog};
  return vormaline::RunProgram(services, place);
}
