#pragma once

// The output box's two picture entries: the sheet as it stands in the box,
// drawn as a picture (sheetpicture.h), put on the clipboard or saved as PNG.

#include <filesystem>
#include <optional>
#include <string>

#include "ui/services.h"
#include "win32/mainwindow.h"
#include "win32/pictureservices.h"

namespace vormaline::win32 {

class PictureCommands {
 public:
  PictureCommands(MainWindow& window, Services& services, PictureServices& pictures)
      : window_(window), services_(services), pictures_(pictures) {}

  void Run(PictureEntry entry);
  void Copy();
  // Asks where, proposing the Pictures folder at first and the last folder
  // saved in afterwards, and writes the PNG there; a failure is shown.
  void Save();

 private:
  // The box's text drawn at the window's scale; at the size limit the user
  // is told so and there is no picture.
  std::optional<SheetPicture> Picture(const std::string& title);

  MainWindow& window_;
  Services& services_;
  PictureServices& pictures_;
  std::filesystem::path folder_;  // the last one saved in during this run
};

}  // namespace vormaline::win32
