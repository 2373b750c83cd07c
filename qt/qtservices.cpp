#include "qt/qtservices.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <vector>

#include "qt/gbktext.h"

namespace vormaline {

void QtClipboard::PutText(std::string_view gbk) {
  QGuiApplication::clipboard()->setText(FromGbk(gbk));
}

void QtClipboard::PutImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

namespace {

// The desktop's handler for web addresses where Qt looks first: xdg-open, else
// the browser the environment names. Empty when Qt has to find it (inside a
// sandboxed package, where it goes through the desktop portal, or when
// neither is there).
QStringList HandlerCommand() {
  if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP")) {
    return {};
  }
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!xdgOpen.isEmpty()) return {xdgOpen};
  for (const char* variable : {"DEFAULT_BROWSER", "BROWSER"}) {
    QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
    if (command.isEmpty()) continue;
    command[0] = QStandardPaths::findExecutable(command[0]);
    return command[0].isEmpty() ? QStringList() : command;
  }
  return {};
}

// Starts the handler in a session of its own without copying this process
// (Qt's detached start forks the whole program, twice, and waits for both),
// and reaps it from the event loop when it ends.
bool Spawn(QStringList command, const QUrl& url) {
  command << QString::fromLatin1(url.toEncoded());
  std::vector<QByteArray> bytes;
  for (const QString& argument : command) bytes.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  for (QByteArray& argument : bytes) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;

  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (exited < 0) return true;  // a kernel without pidfds: left for the end of the run
  auto* notifier = new QSocketNotifier(exited, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, exited] {
    ::waitpid(pid, nullptr, WNOHANG);
    ::close(exited);
    notifier->deleteLater();
  });
  return true;
}

}  // namespace

void QtLinkOpener::Open(const std::string& address) {
  // Whether the handler succeeds is its own business.
  const QUrl url = AddressToUrl(address);
  if (!url.isValid()) return;
  const QStringList handler = HandlerCommand();
  if (handler.isEmpty() || !Spawn(handler, url)) QDesktopServices::openUrl(url);
}

void QtMessageBox::Warn(std::string_view titleGbk, std::string_view textGbk) {
  QMessageBox::warning(nullptr, FromGbk(titleGbk), FromGbk(textGbk));
}

QString QtSaveDialog::AskSaveFile(const QString& title, const QString& proposed) {
  QFileDialog dialog(QApplication::activeWindow(), title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("PNG 图片 (*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace vormaline
