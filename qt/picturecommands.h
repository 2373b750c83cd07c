#pragma once

#include "qt/mainwindow.h"
#include "qt/services.h"

namespace vormaline {

// Adds the picture entries below Qt's standard entries of the output box's
// context menu: "复制为图片(&I)" puts the box's text, drawn as a sheet picture,
// on the clipboard; "保存为图片(&S)…" saves that picture as PNG where the user
// says. Both act on the text as it stands and are disabled while the box is
// empty. `window` and `services` must outlive the window's controls.
void ConnectPictureEntries(MainWindow& window, QtServices& services);

}  // namespace vormaline
