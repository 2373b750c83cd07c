#include "win32/picturecommands.h"

#include "ui/pictureplan.h"
#include "win32/dpi.h"
#include "win32/pngfile.h"
#include "win32/widetext.h"
#include "win32/win32services.h"

namespace vormaline::win32 {

void PictureCommands::Run(PictureEntry entry) {
  switch (entry) {
    case PictureEntry::Copy:
      Copy();
      break;
    case PictureEntry::Save:
      Save();
      break;
  }
}

std::optional<SheetPicture> PictureCommands::Picture(const std::string& title) {
  SheetPicture picture =
      DrawSheetPicture(window_.Text(Box::Output), double(window_.Dpi()) / kBaseDpi);
  if (picture.tooTall || picture.tooWide) {
    services_.messages.Warn(title, SheetPictureLimitMessage(picture));
    return std::nullopt;
  }
  if (picture.Empty()) return std::nullopt;
  return picture;
}

void PictureCommands::Copy() {
  if (std::optional<SheetPicture> picture = Picture(CopyPictureTitle()))
    pictures_.clipboard.PutPicture(*picture);
}

void PictureCommands::Save() {
  const std::optional<SheetPicture> picture = Picture(SavePictureTitle());
  if (!picture) return;
  const std::filesystem::path folder = folder_.empty() ? PicturesFolder() : folder_;
  const std::filesystem::path proposed =
      folder / WideFromGbk(DefaultPictureName(services_.clock.Now()));
  const std::filesystem::path path =
      pictures_.saveDialog.AskSaveFile(window_.Handle(), SavePictureTitle(), proposed);
  if (path.empty()) return;  // cancelled
  const std::wstring reason = SavePng(*picture, path);
  if (!reason.empty()) {
    services_.messages.Warn(SavePictureTitle(),
                            GbkFromWide(WideFromUtf8("无法保存图片\n") +
                                        std::filesystem::path(path).make_preferred().wstring() +
                                        WideFromUtf8("\n\n原因：") + reason));
    return;
  }
  folder_ = path.parent_path();
}

}  // namespace vormaline::win32
