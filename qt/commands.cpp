#include "qt/commands.h"

#include "ui/commands.h"

namespace vormaline {

void ConnectCommands(MainWindow& window, const SettingsFile& settings, Services& services) {
  for (int number = 1; number <= kButtonCount; ++number) {
    const auto button = static_cast<Button>(number);
    window.OnClick(button, [button, &window, &settings, &services] {
      RunCommand(button, window, settings, services);
    });
  }
}

}  // namespace vormaline
