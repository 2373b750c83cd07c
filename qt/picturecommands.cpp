#include "qt/picturecommands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>
#include <optional>

#include "qt/gbktext.h"
#include "qt/sheetpicture.h"
#include "ui/pictureplan.h"

namespace vormaline {

namespace {

// The box's text drawn at the screen's scale; at the size limit the user is
// told so and there is no picture.
std::optional<QImage> Picture(MainWindow& window, MessageBoxService& messages,
                              const std::string& title) {
  SheetPicture picture = DrawSheetPictureGbk(window.Text(Box::Output), window.devicePixelRatioF());
  if (picture.tooTall || picture.tooWide) {
    messages.Warn(title, SheetPictureLimitMessage(picture));
    return std::nullopt;
  }
  if (picture.image.isNull()) return std::nullopt;
  return std::move(picture.image);
}

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return pictures.isEmpty() ? QDir::homePath() : pictures;
}

void CopyPicture(MainWindow& window, QtServices& services) {
  if (std::optional<QImage> image = Picture(window, services.messages, CopyPictureTitle()))
    services.clipboard.PutImage(*image);
}

// `folder` is the last one a picture was saved in during this run, or empty.
void SavePicture(MainWindow& window, QtServices& services, QString& folder) {
  const std::optional<QImage> image = Picture(window, services.messages, SavePictureTitle());
  if (!image) return;
  const QString proposed = QDir(folder.isEmpty() ? PicturesFolder() : folder)
                               .filePath(FromGbk(DefaultPictureName(services.clock.Now())));
  const QString path = services.saveDialog.AskSaveFile(FromGbk(SavePictureTitle()), proposed);
  if (path.isEmpty()) return;  // cancelled
  // Written beside the target and renamed over it, so that a failed write
  // never leaves a cut-off picture in place of an existing one.
  QSaveFile file(path);
  const bool saved = file.open(QIODevice::WriteOnly) && image->save(&file, "PNG") && file.commit();
  if (!saved) {
    services.messages.Warn(SavePictureTitle(),
                           ToGbk(QStringLiteral("无法保存图片\n%1\n\n原因：%2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())));
    return;
  }
  folder = QFileInfo(path).absolutePath();
}

}  // namespace

void ConnectPictureEntries(MainWindow& window, QtServices& services) {
  auto folder = std::make_shared<QString>();
  window.ExtendContextMenu(Box::Output, [&window, &services, folder](QMenu& menu) {
    const bool empty = window.Text(Box::Output).empty();
    menu.addSeparator();
    QAction* copy = menu.addAction(QStringLiteral("复制为图片(&I)"));
    QAction* save = menu.addAction(QStringLiteral("保存为图片(&S)…"));
    copy->setObjectName(QStringLiteral("copy-picture"));
    save->setObjectName(QStringLiteral("save-picture"));
    copy->setEnabled(!empty);
    save->setEnabled(!empty);
    QObject::connect(copy, &QAction::triggered, &menu,
                     [&window, &services] { CopyPicture(window, services); });
    QObject::connect(save, &QAction::triggered, &menu,
                     [&window, &services, folder] { SavePicture(window, services, *folder); });
  });
}

}  // namespace vormaline
