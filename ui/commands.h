#pragma once

#include "settings/settingsfile.h"
#include "ui/controls.h"
#include "ui/services.h"
#include "ui/window.h"

namespace vormaline {

// The click of `button`, run to its end: it reads and writes box texts, reads
// the settings file (never writes it), and uses the clock, the clipboard or
// the link opener. A command keeps no state of its own.
void RunCommand(Button button, Window& window, const SettingsFile& settings, Services& services);

}  // namespace vormaline
