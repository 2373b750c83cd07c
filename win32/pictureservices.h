#pragma once

// The services only the picture entries use, beside the toolkit-free ones of
// ui/services.h: the program fills them with Windows' own
// (win32services.h), tests with fakes.

#include <windows.h>

#include <filesystem>
#include <string_view>

#include "ui/services.h"
#include "win32/sheetpicture.h"

namespace vormaline::win32 {

class PictureClipboard : public Clipboard {
 public:
  // Replaces the contents with the picture.
  virtual void PutPicture(const SheetPicture& picture) = 0;
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // Asks over `owner` where to save a PNG picture, proposing `proposed`
  // (folder and name); the chosen path, or an empty one when the user cancels.
  virtual std::filesystem::path AskSaveFile(HWND owner, std::string_view titleGbk,
                                            const std::filesystem::path& proposed) = 0;
};

struct PictureServices {
  PictureClipboard& clipboard;
  SaveDialog& saveDialog;
};

}  // namespace vormaline::win32
