#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "ui/webpanel.h"

namespace vormaline {
namespace {

constexpr int kLoadTimeoutMs = 30000;

TEST(ZoomFactorForTextSize, StepsEvenlyAroundMediumAndClamps) {
  const struct {
    int size;
    double zoom;
  } cases[] = {{-3, 0.6}, {0, 0.6}, {1, 0.8}, {2, 1.0}, {3, 1.2}, {4, 1.4}, {7, 1.4}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZoomFactorForTextSize(c.size), c.zoom) << c.size;
}

TEST(WebEnginePanelFactory, FailsInsteadOfAbortingWithoutTheEngineHelper) {
  qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
  QWidget parent;
  WebEnginePanelFactory factory;
  EXPECT_EQ(factory.Create({.address = "data:text/html,x"}, &parent, QRect(4, 301, 560, 65)),
            nullptr);
  EXPECT_TRUE(parent.children().isEmpty());
  qunsetenv("QTWEBENGINEPROCESS_PATH");
}

// A window with one panel made by the real factory, and the outcome of its loads.
class WebPanelTest : public ::testing::Test {
 protected:
  QWebEngineView* CreatePanel(const WebPanelSettings& settings) {
    QWidget* panel = factory_.Create(settings, &window_, QRect(4, 301, 560, 65));
    auto* view = qobject_cast<QWebEngineView*>(panel);
    if (view == nullptr) return nullptr;
    QObject::connect(view, &QWebEngineView::loadStarted, [this] { ++loadsStarted_; });
    QObject::connect(view, &QWebEngineView::loadFinished,
                     [this](bool ok) { loaded_ = ok ? 1 : 0; });
    window_.resize(568, 400);
    window_.show();
    return view;
  }

  bool WaitForLoad() {
    return QTest::qWaitFor([this] { return loaded_ != -1; }, kLoadTimeoutMs);
  }

  QVariant Evaluate(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
      result = value;
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kLoadTimeoutMs));
    return result;
  }

  WebEnginePanelFactory factory_;
  QWidget window_;
  int loaded_ = -1;  // -1 not finished, 0 failed, 1 loaded
  int loadsStarted_ = 0;
};

TEST_F(WebPanelTest, LoadsALocalPageAtItsTextSize) {
  QWebEngineView* view = CreatePanel({.address = "data:text/html,<p>x</p>", .textSize = 3});
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(loaded_, 1);
  EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.2);
  // What the page itself sees: CSS pixels are 1.2 device pixels.
  EXPECT_NEAR(Evaluate(view, "window.devicePixelRatio").toDouble(), 1.2, 1e-6);
}

TEST_F(WebPanelTest, EmptyAddressLoadsNothing) {
  QWebEngineView* view = CreatePanel({.address = ""});
  ASSERT_NE(view, nullptr);
  QTest::qWait(300);
  EXPECT_EQ(loadsStarted_, 0);
  EXPECT_TRUE(view->url().isEmpty());
}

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

TEST_F(WebPanelTest, OfflineRefusesNetworkRequestsOnlineMakesThem) {
  for (bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    CountingServer server;
    ASSERT_TRUE(server.isListening());
    loaded_ = -1;
    QWebEngineView* view =
        CreatePanel({.address = server.Url("http").toStdString(), .offline = offline});
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(loaded_, offline ? 0 : 1);
    EXPECT_EQ(server.connections > 0, !offline);
    delete view;
  }
}

TEST_F(WebPanelTest, OfflineLocalPageCannotReachTheNetwork) {
  CountingServer server;
  ASSERT_TRUE(server.isListening());
  // The page reports when the image, the socket and the fetch have each failed.
  const QString page = QStringLiteral(
                           "data:text/html,<script>var n = 0; function f() { if (++n == 3) "
                           "document.title = 'done'; }"
                           "</script><img src='%1a.png' onerror='f()'><script>"
                           "try { new WebSocket('%2').onerror = f; } catch (e) { f(); }"
                           "fetch('%1b').then(f, f);</script><p>local</p>")
                           .arg(server.Url("http"), server.Url("ws"));
  QWebEngineView* view = CreatePanel({.address = page.toStdString(), .offline = true});
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(loaded_, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == "done"; }, kLoadTimeoutMs));
  EXPECT_EQ(server.connections, 0);
}

TEST_F(WebPanelTest, SilentPageGetsNoDialogs) {
  const std::string page =
      "data:text/html,<script>alert('a'); var c = confirm('c'); var p = prompt('p', 'v');"
      "document.title = 'done ' + c + ' ' + p;</script>";
  QWebEngineView* view = CreatePanel({.address = page, .silent = true});
  ASSERT_NE(view, nullptr);
  // A dialog would hold the script until someone answers it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->title().startsWith("done"); }, kLoadTimeoutMs));
  EXPECT_EQ(view->title(), "done false null");
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<QDialog*>(widget), nullptr) << widget->metaObject()->className();
  }
}

}  // namespace
}  // namespace vormaline
