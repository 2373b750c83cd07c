#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <string>

#include "sheet/timestamp.h"

class QWidget;

namespace vormaline {

// Platform services, each behind a small interface: production code fills them
// with Qt (qtservices.h), tests with fakes.

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;  // one reading of the local clock
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void PutText(const QString& text) = 0;  // replaces the contents with plain text
};

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void Open(const std::string& address) = 0;  // hands it to the desktop, never waits
};

struct WebPanelSettings {
  std::string address;  // empty: nothing is loaded
  int textSize = 2;     // 0 smallest .. 4 largest, clamped
  bool offline = false;
  bool silent = false;

  bool operator==(const WebPanelSettings&) const = default;
};

// The embedded web panel. It comes from a module of its own, loaded only after
// the window is on screen, so the window never waits for the web engine.
class WebPanelFactory {
 public:
  virtual ~WebPanelFactory() = default;
  // A quick look, before any window exists, whether the panel can be had at
  // all (its files are in place); loads nothing.
  virtual bool Available() = 0;
  // Creates the panel as a child of `parent` at `geometry` and requests its
  // page; null when it cannot be created, with the reason in Failure().
  virtual QWidget* Create(const WebPanelSettings& settings, QWidget* parent,
                          const QRect& geometry) = 0;
  virtual QString Failure() const { return {}; }
};

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  virtual void Warn(const QString& title, const QString& text) = 0;  // shows it and waits
};

struct Services {
  Clock& clock;
  Clipboard& clipboard;
  LinkOpener& links;
  WebPanelFactory* webPanels;  // null: a build without the web panel
  MessageBox& messages;
};

}  // namespace vormaline

// The web panel module is a Qt plugin that offers this interface.
Q_DECLARE_INTERFACE(vormaline::WebPanelFactory, "org.vormaline.WebPanelFactory/1")
