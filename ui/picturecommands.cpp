#include "ui/picturecommands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>
#include <optional>

#include "ui/sheetpicture.h"

namespace vormaline {

namespace {

const QString kCopyTitle = QStringLiteral("复制为图片");
const QString kSaveTitle = QStringLiteral("保存为图片");

// The box's text drawn at the screen's scale; at the size limit the user is
// told so and there is no picture.
std::optional<QImage> Picture(MainWindow& window, MessageBox& messages, const QString& title) {
  SheetPicture picture = DrawSheetPictureGbk(window.Text(Box::Output), window.devicePixelRatioF());
  if (picture.tooTall || picture.tooWide) {
    messages.Warn(title, SheetPictureLimitMessage(picture));
    return std::nullopt;
  }
  if (picture.image.isNull()) return std::nullopt;
  return std::move(picture.image);
}

// 对阵表-20240305-0807.png
QString DefaultName(const LocalTime& t) {
  return QStringLiteral("对阵表-%1%2%3-%4%5.png")
      .arg(t.year, 4, 10, QLatin1Char('0'))
      .arg(t.month, 2, 10, QLatin1Char('0'))
      .arg(t.day, 2, 10, QLatin1Char('0'))
      .arg(t.hour, 2, 10, QLatin1Char('0'))
      .arg(t.minute, 2, 10, QLatin1Char('0'));
}

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return pictures.isEmpty() ? QDir::homePath() : pictures;
}

void CopyPicture(MainWindow& window, Services& services) {
  if (std::optional<QImage> image = Picture(window, services.messages, kCopyTitle))
    services.clipboard.PutImage(*image);
}

// `folder` is the last one a picture was saved in during this run, or empty.
void SavePicture(MainWindow& window, Services& services, QString& folder) {
  const std::optional<QImage> image = Picture(window, services.messages, kSaveTitle);
  if (!image) return;
  const QString proposed = QDir(folder.isEmpty() ? PicturesFolder() : folder)
                               .filePath(DefaultName(services.clock.Now()));
  const QString path = services.saveDialog.AskSaveFile(kSaveTitle, proposed);
  if (path.isEmpty()) return;  // cancelled
  // Written beside the target and renamed over it, so that a failed write
  // never leaves a cut-off picture in place of an existing one.
  QSaveFile file(path);
  const bool saved = file.open(QIODevice::WriteOnly) && image->save(&file, "PNG") && file.commit();
  if (!saved) {
    services.messages.Warn(kSaveTitle,
                           QStringLiteral("无法保存图片\n%1\n\n原因：%2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  folder = QFileInfo(path).absolutePath();
}

}  // namespace

void ConnectPictureEntries(MainWindow& window, Services& services) {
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
