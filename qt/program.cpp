#include "qt/program.h"

#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QTranslator>
#include <cstdio>

#include "qt/commands.h"
#include "qt/firstframe.h"
#include "qt/picturecommands.h"
#include "qt/terminationsignals.h"
#include "ui/addresses.h"

namespace vormaline {
namespace {

class QtSessionInteraction : public SessionInteraction {
 public:
  explicit QtSessionInteraction(QSessionManager& manager) : manager_(manager) {}
  bool Allow() override { return manager_.allowsInteraction(); }
  void Release() override { manager_.release(); }

 private:
  QSessionManager& manager_;
};

void PrintLine(const QString& line) {
  std::fprintf(stderr, "vormaline: %s\n", line.toLocal8Bit().constData());
}

}  // namespace

Program::Program(QtServices& services, SettingsPlace place, bool engineSandboxed)
    : services_(services),
      core_(services.Core()),
      place_(std::move(place)),
      settings_(place_.file),
      engineSandboxed_(engineSandboxed) {}

Program::~Program() = default;

bool Program::Start() {
  WebPanelFactory* panels = services_.webPanels;
  if (panels && !panels->Available()) {
    services_.messages.Warn(StartFailureTitle(), StartFailureText());
    return false;
  }
  window_ = MainWindow::Create();
  connect(window_.get(), &MainWindow::closing, this, &Program::SaveOnce);
  life_ = std::make_unique<Lifecycle>(*window_, settings_, core_);
  ConnectCommands(*window_, settings_, core_);
  ConnectPictureEntries(*window_, services_);
  life_->RunStartupHandler([this] { PrepareSettingsPlace(place_); });
  window_->ShowForTyping();
  if (panels) {
    if (!engineSandboxed_) {
      PrintLine(QStringLiteral(
          "the web engine runs without its sandbox, so the web panel loads nothing from the "
          "network"));
    }
    AfterFirstFrame(window_.get(), [this] { AttachPanel(); });
  }
  return true;
}

// The user may already be typing: the panel must not take the focus or touch
// the window (MainWindow::AttachPanel), and a panel that cannot be made
// leaves the run as it is.
void Program::AttachPanel() {
  if (!window_ || !window_->isVisible()) return;
  if (!window_->AttachPanel(*services_.webPanels, WindowPanelSettings(engineSandboxed_))) {
    PrintLine(
        QStringLiteral("going on without the web panel: %1").arg(services_.webPanels->Failure()));
  }
}

void Program::SaveOnce() {
  if (life_) life_->SaveOnce();
}

void Program::SaveForSession(SessionInteraction& session) {
  if (life_) life_->SaveForSession(session);
}

void Program::EndRun() {
  SaveOnce();
  if (window_) window_->close();
}

bool WebEngineSandboxed(unsigned uid, const QProcessEnvironment& environment) {
  if (uid == 0 || environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"))) {
    return false;
  }
  const QStringList flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
                                .split(u' ', Qt::SkipEmptyParts);
  return !flags.contains(QStringLiteral("--no-sandbox")) &&
         !flags.contains(QStringLiteral("--single-process"));
}

int RunProgram(QtServices& services, const SettingsPlace& place) {
  Program program(services, place,
                  WebEngineSandboxed(::geteuid(), QProcessEnvironment::systemEnvironment()));
  if (!program.Start()) return -1;

  TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &TerminationSignals::received, &program, &Program::EndRun);
  // A save request of the session: save and go on, the session may continue.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &program,
                   [&program](QSessionManager& manager) {
                     QtSessionInteraction session(manager);
                     program.SaveForSession(session);
                   });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &program, &Program::SaveOnce);
  QObject::connect(&program.window(), &MainWindow::closing, qApp, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  return QApplication::exec();
}

bool InstallQtTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace vormaline
