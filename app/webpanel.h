#pragma once

#include "ui/services.h"

namespace vormaline {

// The web panel on Qt WebEngine: a QWebEngineView that requests its page as soon
// as it is created. Nothing is called on it afterwards; it goes with its parent.
class WebEnginePanelFactory : public WebPanelFactory {
 public:
  QWidget* Create(const WebPanelSettings& settings, QWidget* parent,
                  const QRect& geometry) override;
};

// Zoom factor of a text size: 0 smallest .. 4 largest, 2 is 1.0; out-of-range
// sizes act as the nearest end.
double ZoomFactorForTextSize(int textSize);

}  // namespace vormaline
