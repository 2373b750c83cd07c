#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "app/webpanel.h"

using namespace vormaline;

namespace {

constexpr int kLoadTimeoutMs = 30000;
const QRect kPlace(4, 301, 560, 65);

// A loopback server that counts the connections it gets and answers each with a page.
class CountingServer : public QTcpServer {
 public:
  CountingServer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          socket->readAll();
          socket->write(
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9\r\n"
              "Connection: close\r\n\r\n<p>hi</p>");
          socket->disconnectFromHost();
        });
      }
    });
    listen(QHostAddress::LocalHost);
  }
  QString Url(const QString& scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(serverPort());
  }
  int connections = 0;
};

// A panel made by the real factory in a shown window, and the outcome of its loads.
struct Panel {
  QWebEngineView* view = nullptr;
  int loaded = -1;  // -1 not finished, 0 failed, 1 loaded
  int loadsStarted = 0;
};

}  // namespace

class WebPanelTest : public QObject {
  Q_OBJECT

 private:
  WebEnginePanelFactory factory_;
  std::unique_ptr<QWidget> window_;
  std::vector<std::unique_ptr<Panel>> panels_;

  Panel& CreatePanel(const WebPanelSettings& settings) {
    auto panel = std::make_unique<Panel>();
    panel->view = qobject_cast<QWebEngineView*>(factory_.Create(settings, window_.get(), kPlace));
    if (!panel->view) qFatal("the factory made no web view");
    Panel* p = panel.get();
    connect(p->view, &QWebEngineView::loadStarted, this, [p] { ++p->loadsStarted; });
    connect(p->view, &QWebEngineView::loadFinished, this, [p](bool ok) { p->loaded = ok ? 1 : 0; });
    window_->resize(568, 400);
    window_->show();
    panels_.push_back(std::move(panel));
    return *p;
  }

  static bool WaitForLoad(const Panel& panel) {
    return QTest::qWaitFor([&] { return panel.loaded != -1; }, kLoadTimeoutMs);
  }

  static QVariant Evaluate(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
      result = value;
      done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kLoadTimeoutMs)) qWarning("no answer from the page");
    return result;
  }

 private slots:
  void init() { window_ = std::make_unique<QWidget>(); }
  void cleanup() {
    panels_.clear();
    window_.reset();
  }

  void zoomFactorStepsEvenlyAroundMediumAndClamps_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("zoom");
    const struct {
      int size;
      double zoom;
    } cases[] = {{-3, 0.6}, {0, 0.6}, {1, 0.8}, {2, 1.0}, {3, 1.2}, {4, 1.4}, {7, 1.4}};
    for (const auto& c : cases) QTest::addRow("%d", c.size) << c.size << c.zoom;
  }
  void zoomFactorStepsEvenlyAroundMediumAndClamps() {
    QFETCH(int, size);
    QFETCH(double, zoom);
    QCOMPARE(ZoomFactorForTextSize(size), zoom);
  }

  void failsInsteadOfAbortingWithoutTheEngineHelper() {
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    QWidget parent;
    QCOMPARE(factory_.Create({.address = "data:text/html,x"}, &parent, kPlace), nullptr);
    QVERIFY(parent.children().isEmpty());
    qunsetenv("QTWEBENGINEPROCESS_PATH");
  }

  void loadsALocalPageAtItsTextSize() {
    Panel& panel = CreatePanel({.address = "data:text/html,<p>x</p>", .textSize = 3});
    QVERIFY(WaitForLoad(panel));
    QCOMPARE(panel.loaded, 1);
    QCOMPARE(panel.view->zoomFactor(), 1.2);
    // What the page itself sees: CSS pixels are 1.2 device pixels.
    QVERIFY(qAbs(Evaluate(panel.view, "window.devicePixelRatio").toDouble() - 1.2) < 1e-6);
  }

  // No load is asked for: nothing started by the time a panel made after it
  // has loaded its own page.
  void emptyAddressLoadsNothing() {
    Panel& empty = CreatePanel({.address = ""});
    QVERIFY(empty.view->page()->requestedUrl().isEmpty());
    Panel& later = CreatePanel({.address = "data:text/html,<p>x</p>"});
    QVERIFY(WaitForLoad(later));
    QCOMPARE(empty.loadsStarted, 0);
    QVERIFY(empty.view->url().isEmpty());
  }

  void offlineRefusesNetworkRequestsOnlineMakesThem_data() {
    QTest::addColumn<bool>("offline");
    QTest::newRow("offline") << true;
    QTest::newRow("online") << false;
  }
  void offlineRefusesNetworkRequestsOnlineMakesThem() {
    QFETCH(bool, offline);
    CountingServer server;
    QVERIFY(server.isListening());
    Panel& panel = CreatePanel({.address = server.Url("http").toStdString(), .offline = offline});
    QVERIFY(WaitForLoad(panel));
    QCOMPARE(panel.loaded, offline ? 0 : 1);
    QCOMPARE(server.connections > 0, !offline);
  }

  void offlineLocalPageCannotReachTheNetwork() {
    CountingServer server;
    QVERIFY(server.isListening());
    // The page reports when the image, the socket and the fetch have each failed.
    const QString page = QStringLiteral(
                             "data:text/html,<script>var n = 0; function f() { if (++n == 3) "
                             "document.title = 'done'; }"
                             "</script><img src='%1a.png' onerror='f()'><script>"
                             "try { new WebSocket('%2').onerror = f; } catch (e) { f(); }"
                             "fetch('%1b').then(f, f);</script><p>local</p>")
                             .arg(server.Url("http"), server.Url("ws"));
    Panel& panel = CreatePanel({.address = page.toStdString(), .offline = true});
    QVERIFY(WaitForLoad(panel));
    QCOMPARE(panel.loaded, 1);
    QVERIFY(QTest::qWaitFor([&] { return panel.view->title() == "done"; }, kLoadTimeoutMs));
    QCOMPARE(server.connections, 0);
  }

  void silentPageGetsNoDialogs() {
    const std::string page =
        "data:text/html,<script>alert('a'); var c = confirm('c'); var p = prompt('p', 'v');"
        "document.title = 'done ' + c + ' ' + p;</script>";
    Panel& panel = CreatePanel({.address = page, .silent = true});
    // A dialog would hold the script until someone answers it.
    QVERIFY(
        QTest::qWaitFor([&] { return panel.view->title().startsWith("done"); }, kLoadTimeoutMs));
    QCOMPARE(panel.view->title(), QStringLiteral("done false null"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY2(qobject_cast<QDialog*>(widget) == nullptr, widget->metaObject()->className());
    }
  }
};

int main(int argc, char** argv) {
  // Set up as the program sets up its own application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  WebPanelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_webpanel.moc"
