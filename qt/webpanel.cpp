#include "qt/webpanel.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "qt/gbktext.h"
#include "qt/services.h"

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

 private:
  bool silent_;
};

}  // namespace

// The panel's factory as the module offers it. It trusts the program to have
// checked for the engine's helper process: without it Qt WebEngine aborts the
// whole program on first use instead of failing.
class WebEnginePanelPlugin : public QObject, public WebPanelFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.vormaline.WebPanelFactory/1")
  Q_INTERFACES(vormaline::WebPanelFactory)

 public:
  bool Available() override { return true; }

  QWidget* Create(const WebPanelSettings& settings, QWidget* parent,
                  const QRect& geometry) override {
    auto* view = new QWebEngineView(parent);
    view->setGeometry(geometry);
    auto* page = new PanelPage(settings.silent, view);
    if (settings.offline) page->setUrlRequestInterceptor(new OfflineInterceptor(page));
    page->setZoomFactor(ZoomFactorForTextSize(settings.textSize));
    view->setPage(page);
    if (!settings.address.empty()) page->load(AddressToUrl(settings.address));
    return view;
  }
};

}  // namespace vormaline

#include "webpanel.moc"
