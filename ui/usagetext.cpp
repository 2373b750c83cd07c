#include "ui/usagetext.h"

#include <QString>
#include <QStringList>

#include "ui/addresses.h"
#include "ui/gbktext.h"

namespace vormaline {

namespace {

QString Compose() {
  // The framed title lines are 44 bytes each in GBK: the box characters are
  // two bytes wide, so the frame closes on a fixed-width font.
  const QStringList lines = {
      QStringLiteral("╭════════════════════╮"),
      QStringLiteral("║〓★★〓 本工具由【Yarrox】制作 〓★★〓║"),
      QStringLiteral("╰════════════════════╯"),
      QStringLiteral("  使用说明："),
      QStringLiteral(
          "①首次使用会在软件目录下生成一个配置文件，内容可以修改；删除以后会自动再生成！"),
      QString(),
      QStringLiteral(
          "②软件关闭的时候会自动保存当前的设置，当下次打开就是最后的内容，由此减少重复编辑！"),
      QString(),
      QStringLiteral("③简要介绍几个按钮的作用："),
      QStringLiteral("（清空）按钮是清空该栏目的文字内容"),
      QStringLiteral("（默认）按钮是恢复该栏目的最后一次内容"),
      QStringLiteral("（刷新）按钮是刷新当前最新的时间"),
      QStringLiteral("（推荐）按钮是一键恢复到预设的[推荐设置]"),
      QStringLiteral("推荐设置可在配置文件里修改内容，配置文件在本软件的目录下可找到"),
      QString(),
      QStringLiteral(" 请多支持免费软件"),
      QStringLiteral(" 欢迎光临我们的淘宝：") + QString::fromUtf8(kShopHost),
      QStringLiteral(" 联系QQ：") + QString::fromUtf8(kContact),
  };
  return lines.join(u'\n');
}

}  // namespace

std::string UsageText() {
  static const std::string text = ToGbk(UsageDisplayText());
  return text;
}

QString UsageDisplayText() {
  static const QString text = Compose();
  return text;
}

}  // namespace vormaline
