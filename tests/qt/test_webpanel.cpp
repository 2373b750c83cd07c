#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "qt/panelmodule.h"
#include "qt/webpanel.h"
#include "support/files.h"

// The real web panel module, loaded into the running application the way the
// program loads it. This test does not link Qt WebEngine: the engine arrives
// with the module, after the application object, as in the program, so the
// panel is reached through QObject properties and signals only.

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

// A panel made by the module, and the outcome of its loads.
struct Panel {
  QWidget* view = nullptr;
  std::unique_ptr<QSignalSpy> started;
  std::unique_ptr<QSignalSpy> finished;

  QString title() const { return view->property("title").toString(); }
  // -1 not finished, 0 failed, 1 loaded
  int loaded() const { return finished->isEmpty() ? -1 : finished->last()[0].toBool(); }
};

}  // namespace

class WebPanelTest : public QObject {
  Q_OBJECT

 private:
  PanelModule module_{QStringLiteral(VORMALINE_PANEL_MODULE)};
  std::unique_ptr<QWidget> window_;
  std::vector<std::unique_ptr<Panel>> panels_;

  Panel& CreatePanel(const WebPanelSettings& settings) {
    auto panel = std::make_unique<Panel>();
    panel->view = module_.Create(settings, window_.get(), kPlace);
    if (!panel->view) qFatal("no panel: %s", qPrintable(module_.Failure()));
    panel->started = std::make_unique<QSignalSpy>(panel->view, SIGNAL(loadStarted()));
    panel->finished = std::make_unique<QSignalSpy>(panel->view, SIGNAL(loadFinished(bool)));
    panels_.push_back(std::move(panel));
    return *panels_.back();
  }

  static bool WaitForLoad(const Panel& panel) {
    return QTest::qWaitFor([&] { return panel.loaded() != -1; }, kLoadTimeoutMs);
  }
  static bool WaitForTitle(const Panel& panel, const QString& prefix) {
    return QTest::qWaitFor([&] { return panel.title().startsWith(prefix); }, kLoadTimeoutMs);
  }

 private slots:
  void init() {
    // Like the panel's own window: never shown.
    window_ = std::make_unique<QWidget>();
    window_->resize(568, 366);
  }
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

  // What the program checks before any window: the module's file and the
  // engine's helper process. Neither check loads anything.
  void availableOnlyWithTheModuleAndTheEngineHelper_data() {
    QTest::addColumn<bool>("moduleThere");
    QTest::addColumn<bool>("helperThere");
    QTest::newRow("both") << true << true;
    QTest::newRow("no module") << false << true;
    QTest::newRow("no helper") << true << false;
  }
  void availableOnlyWithTheModuleAndTheEngineHelper() {
    QFETCH(bool, moduleThere);
    QFETCH(bool, helperThere);
    if (!helperThere) qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    PanelModule module(moduleThere ? QStringLiteral(VORMALINE_PANEL_MODULE)
                                   : QStringLiteral("/nonexistent/vormaline-webpanel.so"));
    const bool available = module.Available();
    QWidget parent;
    QWidget* panel = available ? nullptr : module.Create({}, &parent, kPlace);
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    QCOMPARE(available, moduleThere && helperThere);
    // Asked anyway, it fails with a reason instead of taking the program down.
    if (!available) {
      QCOMPARE(panel, nullptr);
      QVERIFY(parent.children().isEmpty());
      QVERIFY(!module.Failure().isEmpty());
    }
  }

  // A file in the module's place that is no module of ours fails when loaded.
  void brokenModuleFailsWithAReason() {
    test::TempFolder folder;
    const QString path = QString::fromStdString((folder.path() / "vormaline-webpanel.so").string());
    test::WriteBytes(folder.path() / "vormaline-webpanel.so", "not a library");
    PanelModule module(path);
    QVERIFY(module.Available());
    QWidget parent;
    QCOMPARE(module.Create({}, &parent, kPlace), nullptr);
    QVERIFY2(!module.Failure().isEmpty(), "no reason given");
  }

  // The shared OpenGL context that the late engine needs, made through QtGui's
  // internal setter: if a Qt update changes that setter, this fails.
  void lateEngineGetsTheSharedOpenGLContext() {
    ShareOpenGLForLateWebEngine();
    QVERIFY(QOpenGLContext::globalShareContext() != nullptr);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
  }

  void loadsALocalPageAtItsTextSize() {
    // The page keeps telling what it sees; the zoom reaches it after the load.
    const Panel& panel = CreatePanel(
        {.address = "data:text/html,<script>setInterval(() => document.title = 'ratio ' + "
                    "window.devicePixelRatio, 20);</script>",
         .textSize = 3});
    QVERIFY(WaitForLoad(panel));
    QCOMPARE(panel.loaded(), 1);
    QCOMPARE(panel.view->property("zoomFactor").toDouble(), 1.2);
    // What the page itself sees: CSS pixels are 1.2 device pixels.
    QVERIFY(WaitForTitle(panel, "ratio 1.2"));
  }

  // No load is asked for: nothing started by the time a panel made after it
  // has loaded its own page.
  void emptyAddressLoadsNothing() {
    const Panel& empty = CreatePanel({.address = ""});
    const Panel& later = CreatePanel({.address = "data:text/html,<p>x</p>"});
    QVERIFY(WaitForLoad(later));
    QCOMPARE(empty.started->count(), 0);
    QVERIFY(empty.view->property("url").toUrl().isEmpty());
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
    const Panel& panel =
        CreatePanel({.address = server.Url("http").toStdString(), .offline = offline});
    QVERIFY(WaitForLoad(panel));
    QCOMPARE(panel.loaded(), offline ? 0 : 1);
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
    const Panel& panel = CreatePanel({.address = page.toStdString(), .offline = true});
    QVERIFY(WaitForLoad(panel));
    QCOMPARE(panel.loaded(), 1);
    QVERIFY(WaitForTitle(panel, "done"));
    QCOMPARE(server.connections, 0);
  }

  void silentPageGetsNoDialogs() {
    const std::string page =
        "data:text/html,<script>alert('a'); var c = confirm('c'); var p = prompt('p', 'v');"
        "document.title = 'done ' + c + ' ' + p;</script>";
    const Panel& panel = CreatePanel({.address = page, .silent = true});
    // A dialog would hold the script until someone answers it.
    QVERIFY(WaitForTitle(panel, "done"));
    QCOMPARE(panel.title(), QStringLiteral("done false null"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY2(qobject_cast<QDialog*>(widget) == nullptr, widget->metaObject()->className());
    }
  }

  // A page's request for a new window gets none, the engine's default, and the
  // panel stays on its own page.
  void windowRequestsOpenNothing() {
    const qsizetype windows = QApplication::topLevelWidgets().size();
    const Panel& panel = CreatePanel(
        {.address = "data:text/html,<script>var w = window.open('data:text/html,popup');"
                    "setInterval(() => document.title = 'closed ' + w.closed, 20);"
                    "</script>"});
    // Refused, the new window is closed at once; a window taken in (into the
    // panel or anywhere else) would have stayed open.
    QVERIFY(WaitForTitle(panel, "closed true"));
    QCOMPARE(panel.started->count(), 1);
    QVERIFY(panel.view->property("url").toUrl().toString().contains("window.open"));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
  }
};

int main(int argc, char** argv) {
  // Set up as the program sets up its own application: nothing for OpenGL.
  QApplication app(argc, argv);
  WebPanelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_webpanel.moc"
