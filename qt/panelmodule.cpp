#include "qt/panelmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPluginLoader>

// Not public API, exported by QtGui: sets the context that
// QOpenGLContext::globalShareContext() returns. Qt WebEngine calls it itself
// when it is loaded before the application object is built; loaded later, it
// finds no shared context and its first view crashes. Used here only; the
// module's tests fail if a Qt update changes it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vormaline {
namespace {

QtMessageHandler g_otherMessages = nullptr;

// Qt warns that the attribute belongs before the application object, which is
// exactly what this late start avoids on purpose.
void DropLateShareWarning(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
  g_otherMessages(type, context, message);
}

}  // namespace

bool EngineHelperFound() {
  if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")) {
    return QFileInfo(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH")).isExecutable();
  }
  const QString name = QStringLiteral("/QtWebEngineProcess");
  return QFileInfo(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name)
             .isExecutable() ||
         QFileInfo(QCoreApplication::applicationDirPath() + name).isExecutable();
}

void ShareOpenGLForLateWebEngine() {
  static bool shared = false;
  if (shared) return;
  shared = true;
  // What Qt WebEngine does at its own start. Without a display that offers
  // OpenGL the context stays invalid and the engine draws without it.
  auto* context = new QOpenGLContext(qApp);
  context->create();
  qt_gl_set_global_share_context(context);
  g_otherMessages = qInstallMessageHandler(DropLateShareWarning);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  qInstallMessageHandler(g_otherMessages);
}

PanelModule::PanelModule(QString modulePath) : path_(std::move(modulePath)) {}

QString PanelModule::InstalledModulePath() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../lib/vormaline/vormaline-webpanel.so"));
}

bool PanelModule::Available() { return QFileInfo(path_).isFile() && EngineHelperFound(); }

QWidget* PanelModule::Create(const WebPanelSettings& settings, QWidget* parent,
                             const QRect& geometry) {
  if (!module_) {
    if (!QFileInfo(path_).isFile()) {
      failure_ = QStringLiteral("no web panel module at %1").arg(path_);
      return nullptr;
    }
    if (!EngineHelperFound()) {
      failure_ = QStringLiteral("Qt WebEngine's helper process QtWebEngineProcess is missing");
      return nullptr;
    }
    ShareOpenGLForLateWebEngine();
    QPluginLoader loader(path_);
    QObject* instance = loader.instance();
    module_ = qobject_cast<WebPanelFactory*>(instance);
    if (!module_) {
      failure_ = instance ? QStringLiteral("%1 is not a web panel module").arg(path_)
                          : loader.errorString();
      return nullptr;
    }
  }
  QWidget* panel = module_->Create(settings, parent, geometry);
  failure_ = panel ? QString() : QStringLiteral("the web panel module made no panel");
  return panel;
}

}  // namespace vormaline
