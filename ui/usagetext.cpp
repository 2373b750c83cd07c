#include "ui/usagetext.h"

#include "text/gb18030.h"
#include "ui/addresses.h"

namespace vormaline {

namespace {

std::string Compose() {
  // The framed title lines are 44 bytes each in GBK: the box characters are
  // two bytes wide, so the frame closes on a fixed-width font.
  const char* const lines[] = {
      "╭════════════════════╮",
      "║〓★★〓 本工具由【Yarrox】制作 〓★★〓║",
      "╰════════════════════╯",
      "  使用说明：",
      "①首次使用会在软件目录下生成一个配置文件，内容可以修改；删除以后会自动再生成！",
      "",
      "②软件关闭的时候会自动保存当前的设置，当下次打开就是最后的内容，由此减少重复编辑！",
      "",
      "③简要介绍几个按钮的作用：",
      "（清空）按钮是清空该栏目的文字内容",
      "（默认）按钮是恢复该栏目的最后一次内容",
      "（刷新）按钮是刷新当前最新的时间",
      "（推荐）按钮是一键恢复到预设的[推荐设置]",
      "推荐设置可在配置文件里修改内容，配置文件在本软件的目录下可找到",
      "",
      " 请多支持免费软件",
  };
  std::string text;
  for (const char* line : lines) text.append(line).append("\n");
  text.append(" 欢迎光临我们的淘宝：").append(kShopHost).append("\n");
  text.append(" 联系QQ：").append(kContact);
  return text;
}

}  // namespace

std::string UsageText() {
  std::string crlf;
  for (char c : UsageTextUtf8()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return gb18030::FromUtf8(crlf);
}

const std::string& UsageTextUtf8() {
  static const std::string text = Compose();
  return text;
}

}  // namespace vormaline
