#pragma once

#include <QString>

#include "qt/services.h"

namespace vormaline {

// The web panel as the program gets it: from the web panel module, a Qt plugin
// that the program does not link, loaded by the first Create() so that Qt
// WebEngine's libraries and OpenGL stay out of the start until the window is
// on screen.
class PanelModule : public WebPanelFactory {
 public:
  explicit PanelModule(QString modulePath = InstalledModulePath());

  // The module's file and the engine's helper process are in place.
  bool Available() override;
  QWidget* Create(const WebPanelSettings& settings, QWidget* parent,
                  const QRect& geometry) override;
  QString Failure() const override { return failure_; }

  // The module's fixed place beside the installed program:
  // <program folder>/../lib/vormaline/vormaline-webpanel.so, so that bin/vormaline
  // finds lib/vormaline/ under the same prefix.
  static QString InstalledModulePath();

 private:
  QString path_;
  QString failure_;
  WebPanelFactory* module_ = nullptr;  // the plugin's instance; lives until the process ends
};

// Whether Qt WebEngine's helper process is where the engine will look for it:
// without it the engine aborts the whole program on first use instead of failing.
bool EngineHelperFound();

// Gives Qt WebEngine, loaded after the application object, the shared OpenGL
// context it would have made for itself had it been loaded before. Once per
// process; before the module is loaded.
void ShareOpenGLForLateWebEngine();

}  // namespace vormaline
