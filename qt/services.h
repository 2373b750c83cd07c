#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <string>

#include "ui/services.h"
#include "ui/webpanel.h"

class QWidget;

namespace vormaline {

// The services only the Qt window has, beside the toolkit-free ones of
// ui/services.h: production code fills them with Qt (qtservices.h), tests
// with fakes.

class PictureClipboard : public Clipboard {
 public:
  virtual void PutImage(const QImage& image) = 0;  // replaces the contents with a picture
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

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Asks where to save a PNG picture, proposing `proposed` (folder and name);
  // the chosen path, or the empty text when the user cancels.
  virtual QString AskSaveFile(const QString& title, const QString& proposed) = 0;
};

struct QtServices {
  Clock& clock;
  PictureClipboard& clipboard;
  LinkOpener& links;
  WebPanelFactory* webPanels;  // null: a build without the web panel
  MessageBoxService& messages;
  SaveDialog& saveDialog;

  // The ones the toolkit-free logic uses.
  Services Core() const { return {clock, clipboard, links, messages}; }
};

}  // namespace vormaline

// The web panel module is a Qt plugin that offers this interface.
Q_DECLARE_INTERFACE(vormaline::WebPanelFactory, "org.vormaline.WebPanelFactory/1")
