#include "app/webpanel.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>

#include "app/qtservices.h"

namespace vormaline {
namespace {

// Refuses every request that would leave the machine; file:, data:, qrc: and
// blob: content still loads.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    static const QStringList kNetworkSchemes = {"http", "https", "ws", "wss", "ftp"};
    if (kNetworkSchemes.contains(info.requestUrl().scheme(), Qt::CaseInsensitive)) {
      info.block(true);
    }
  }
};

// Stands in for a window a page asks to open: its first address is loaded into
// the panel itself, so links followed from the panel stay in the panel.
class NewWindowCatcher : public QWebEnginePage {
 public:
  explicit NewWindowCatcher(QWebEnginePage* panel)
      : QWebEnginePage(panel->profile(), panel), panel_(panel) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (isMainFrame) {
      panel_->setUrl(url);
      deleteLater();
    }
    return false;
  }

 private:
  QWebEnginePage* panel_;
};

class PanelPage : public QWebEnginePage {
 public:
  PanelPage(bool silent, QObject* parent) : QWebEnginePage(parent), silent_(silent) {
    if (!silent_) return;
    // Answer every question the engine would otherwise put to the user with no.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* auth) { *auth = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* auth, const QString&) { *auth = QAuthenticator(); });
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
  }

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& text) override {
    if (!silent_) QWebEnginePage::javaScriptAlert(origin, text);
  }
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override {
    return !silent_ && QWebEnginePage::javaScriptConfirm(origin, text);
  }
  bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                        QString* result) override {
    return !silent_ && QWebEnginePage::javaScriptPrompt(origin, text, value, result);
  }
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                          const QStringList& mimeTypes) override {
    if (silent_) return {};
    return QWebEnginePage::chooseFiles(mode, oldFiles, mimeTypes);
  }
  QWebEnginePage* createWindow(WebWindowType) override { return new NewWindowCatcher(this); }

 private:
  bool silent_;
};

// Whether the engine can start at all: without its helper process Qt WebEngine
// aborts the whole program on first use instead of failing.
bool WebEngineAvailable() {
  if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")) {
    return QFileInfo(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH")).isExecutable();
  }
  const QString name = QStringLiteral("/QtWebEngineProcess");
  return QFileInfo(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name)
             .isExecutable() ||
         QFileInfo(QCoreApplication::applicationDirPath() + name).isExecutable();
}

}  // namespace

double ZoomFactorForTextSize(int textSize) {
  constexpr double kStep = 0.2;
  return 1.0 + kStep * (std::clamp(textSize, 0, 4) - 2);
}

QWidget* WebEnginePanelFactory::Create(const WebPanelSettings& settings, QWidget* parent,
                                       const QRect& geometry) {
  if (!WebEngineAvailable()) return nullptr;

  auto* view = new QWebEngineView(parent);
  view->setGeometry(geometry);
  auto* page = new PanelPage(settings.silent, view);
  if (settings.offline) page->setUrlRequestInterceptor(new OfflineInterceptor(page));
  page->setZoomFactor(ZoomFactorForTextSize(settings.textSize));
  view->setPage(page);
  if (!settings.address.empty()) page->load(AddressToUrl(settings.address));
  return view;
}

}  // namespace vormaline
