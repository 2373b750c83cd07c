#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/gb18030.h"
#include "ui/addresses.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/usagetext.h"
#include "ui/webpanel.h"

namespace vormaline {
namespace {

TEST(UsageText, Bytes) {
  const std::string expected =
      std::string(
          // ╭════════════════════╮
          "\xA8q\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
          "\xA8T\xA8T\xA8T\xA8T\xA8r\r\n"
          // ║〓★★〓 本工具由【Yarrox】制作 〓★★〓║
          "\xA8U\xA1\xFE\xA1\xEF\xA1\xEF\xA1\xFE \xB1\xBE\xB9\xA4\xBE\xDF\xD3\xC9\xA1\xBEYarrox"
          "\xA1\xBF\xD6\xC6\xD7\xF7 \xA1\xFE\xA1\xEF\xA1\xEF\xA1\xFE\xA8U\r\n"
          // ╰════════════════════╯
          "\xA8t\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
          "\xA8T\xA8T\xA8T\xA8T\xA8s\r\n"
          // "  使用说明："
          "  \xCA\xB9\xD3\xC3\xCB\xB5\xC3\xF7\xA3\xBA\r\n"
          // ①首次使用会在软件目录下生成一个配置文件，内容可以修改；删除以后会自动再生成！
          "\xA2\xD9\xCA\xD7\xB4\xCE\xCA\xB9\xD3\xC3\xBB\xE1\xD4\xDA\xC8\xED\xBC\xFE\xC4\xBF\xC2"
          "\xBC\xCF\xC2\xC9\xFA\xB3\xC9\xD2\xBB\xB8\xF6\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xA3\xAC"
          "\xC4\xDA\xC8\xDD\xBF\xC9\xD2\xD4\xD0\xDE\xB8\xC4\xA3\xBB\xC9\xBE\xB3\xFD\xD2\xD4\xBA"
          "\xF3\xBB\xE1\xD7\xD4\xB6\xAF\xD4\xD9\xC9\xFA\xB3\xC9\xA3\xA1\r\n"
          "\r\n"
          // ②软件关闭的时候会自动保存当前的设置，当下次打开就是最后的内容，由此减少重复编辑！
          "\xA2\xDA\xC8\xED\xBC\xFE\xB9\xD8\xB1\xD5\xB5\xC4\xCA\xB1\xBA\xF2\xBB\xE1\xD7\xD4\xB6"
          "\xAF\xB1\xA3\xB4\xE6\xB5\xB1\xC7\xB0\xB5\xC4\xC9\xE8\xD6\xC3\xA3\xAC\xB5\xB1\xCF\xC2"
          "\xB4\xCE\xB4\xF2\xBF\xAA\xBE\xCD\xCA\xC7\xD7\xEE\xBA\xF3\xB5\xC4\xC4\xDA\xC8\xDD\xA3"
          "\xAC\xD3\xC9\xB4\xCB\xBC\xF5\xC9\xD9\xD6\xD8\xB8\xB4\xB1\xE0\xBC\xAD\xA3\xA1\r\n"
          "\r\n"
          // ③简要介绍几个按钮的作用：
          "\xA2\xDB\xBC\xF2\xD2\xAA\xBD\xE9\xC9\xDC\xBC\xB8\xB8\xF6\xB0\xB4\xC5\xA5\xB5\xC4\xD7"
          "\xF7\xD3\xC3\xA3\xBA\r\n"
          // （清空）按钮是清空该栏目的文字内容
          "\xA3\xA8\xC7\xE5\xBF\xD5\xA3\xA9\xB0\xB4\xC5\xA5\xCA\xC7\xC7\xE5\xBF\xD5\xB8\xC3\xC0"
          "\xB8\xC4\xBF\xB5\xC4\xCE\xC4\xD7\xD6\xC4\xDA\xC8\xDD\r\n"
          // （默认）按钮是恢复该栏目的最后一次内容
          "\xA3\xA8\xC4\xAC\xC8\xCF\xA3\xA9\xB0\xB4\xC5\xA5\xCA\xC7\xBB\xD6\xB8\xB4\xB8\xC3\xC0"
          "\xB8\xC4\xBF\xB5\xC4\xD7\xEE\xBA\xF3\xD2\xBB\xB4\xCE\xC4\xDA\xC8\xDD\r\n"
          // （刷新）按钮是刷新当前最新的时间
          "\xA3\xA8\xCB\xA2\xD0\xC2\xA3\xA9\xB0\xB4\xC5\xA5\xCA\xC7\xCB\xA2\xD0\xC2\xB5\xB1\xC7"
          "\xB0\xD7\xEE\xD0\xC2\xB5\xC4\xCA\xB1\xBC\xE4\r\n"
          // （推荐）按钮是一键恢复到预设的[推荐设置]
          "\xA3\xA8\xCD\xC6\xBC\xF6\xA3\xA9\xB0\xB4\xC5\xA5\xCA\xC7\xD2\xBB\xBC\xFC\xBB\xD6\xB8"
          "\xB4\xB5\xBD\xD4\xA4\xC9\xE8\xB5\xC4[\xCD\xC6\xBC\xF6\xC9\xE8\xD6\xC3]\r\n"
          // 推荐设置可在配置文件里修改内容，配置文件在本软件的目录下可找到
          "\xCD\xC6\xBC\xF6\xC9\xE8\xD6\xC3\xBF\xC9\xD4\xDA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC0"
          "\xEF\xD0\xDE\xB8\xC4\xC4\xDA\xC8\xDD\xA3\xAC\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD4\xDA"
          "\xB1\xBE\xC8\xED\xBC\xFE\xB5\xC4\xC4\xBF\xC2\xBC\xCF\xC2\xBF\xC9\xD5\xD2\xB5\xBD\r\n"
          "\r\n"
          // " 请多支持免费软件"
          " \xC7\xEB\xB6\xE0\xD6\xA7\xB3\xD6\xC3\xE2\xB7\xD1\xC8\xED\xBC\xFE\r\n"
          // " 欢迎光临我们的淘宝："
          " \xBB\xB6\xD3\xAD\xB9\xE2\xC1\xD9\xCE\xD2\xC3\xC7\xB5\xC4\xCC\xD4\xB1\xA6\xA3\xBA") +
      kShopHost +
      // "\r\n 联系QQ："
      "\r\n \xC1\xAA\xCF\xB5QQ\xA3\xBA" + kContact;
  EXPECT_EQ(UsageText(), expected);
  // The form a toolkit shows: the same text, '\n' for CR LF.
  std::string crlf;
  for (char c : UsageTextUtf8()) (c == '\n' ? crlf += "\r\n" : crlf += c);
  EXPECT_EQ(gb18030::FromUtf8(crlf), expected);
}

// Captions are kept in UTF-8 for the toolkits; each is, in GBK, the byte
// string the window is made with.
TEST(Layout, CaptionsInGbk) {
  using K = layout::Kind;
  const struct {
    K kind;
    int number;
    const char* gbk;
  } expected[] = {
      {K::GroupBox, 1, "\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7"},  // 赛事说明
      {K::Label, 1, "\xD7\xDA\xD6\xBC"},                     // 宗旨
      {K::Button, 4, "\xC7\xE5\xBF\xD5"},                    // 清空
      {K::Button, 1, "\xC4\xAC\xC8\xCF"},                    // 默认
      {K::Label, 2, "\xB9\xE6\xD4\xF2"},                     // 规则
      {K::Button, 5, "\xC7\xE5\xBF\xD5"},                    // 清空
      {K::Button, 2, "\xC4\xAC\xC8\xCF"},                    // 默认
      {K::Label, 3, "\xB5\xD8\xB5\xE3"},                     // 地点
      {K::Button, 6, "\xC7\xE5\xBF\xD5"},                    // 清空
      {K::Button, 3, "\xC4\xAC\xC8\xCF"},                    // 默认
      {K::Label, 4, "\xCA\xB1\xBC\xE4"},                     // 时间
      {K::Button, 9, "\xCB\xA2\xD0\xC2"},                    // 刷新
      {K::Button, 7, "\xCD\xC6\xBC\xF6"},                    // 推荐
      {K::Button, 8, "\xD7\xEE\xBA\xF3"},                    // 最后
      {K::Label, 5, "\xC3\xDC\xC2\xEB"},                     // 密码
      {K::Label, 6, "\xD7\xE9\xD6\xAF\xD5\xDF"},             // 组织者
      {K::GroupBox, 2, ""},
      {K::Label, 7, "\xBC\xD2\xD7\xE5"},  // 家族
      {K::Label, 8, "VS"},
      {K::Label, 9, "\xBC\xD2\xD7\xE5"},                     // 家族
      {K::GroupBox, 3, "\xB6\xD4\xD5\xF3\xC1\xD0\xB1\xED"},  // 对阵列表
      {K::Button, 10, "\xBF\xAA\xCA\xBC\xC5\xC5\xB1\xED"},   // 开始排表
      {K::Button, 11, "\xB8\xB4\xD6\xC6\xC4\xDA\xC8\xDD"},   // 复制内容
      {K::Button, 12, "\xB7\xC3\xCE\xCA\xB9\xD9\xCD\xF8"},   // 访问官网
  };
  std::vector<const layout::Control*> captioned;
  for (const layout::Control& control : layout::Controls()) {
    if (control.caption) captioned.push_back(&control);
  }
  ASSERT_EQ(captioned.size(), std::size(expected));
  for (std::size_t i = 0; i < captioned.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(captioned[i]->kind, expected[i].kind);
    EXPECT_EQ(captioned[i]->number, expected[i].number);
    EXPECT_EQ(gb18030::FromUtf8(captioned[i]->caption), expected[i].gbk);
  }
  // 41 bytes in GBK.
  EXPECT_EQ(gb18030::FromUtf8(layout::kTitle),
            "Yarrox-\xA3\xD6\xA3\xCF\xA3\xD2\xA3\xCD\xA3\xC1\xA3\xCC\xA3\xC9\xA3\xCE\xA3\xC5 V1.5 "
            "\xA3\xADOlvandry");
}

// Every edit box and button has exactly one row, and the boxes' kinds follow their roles.
TEST(Layout, OneRowPerControlById) {
  int boxes[kBoxCount] = {};
  int buttons[kButtonCount] = {};
  for (const layout::Control& control : layout::Controls()) {
    if (control.kind == layout::Kind::Button) ++buttons[control.number - 1];
    if (control.kind == layout::Kind::LineEdit || control.kind == layout::Kind::TextEdit) {
      ++boxes[control.number - 1];
      const bool multi = control.number >= NumberOf(Box::FirstRoster);
      EXPECT_EQ(control.kind == layout::Kind::TextEdit, multi) << control.number;
    }
  }
  for (int count : boxes) EXPECT_EQ(count, 1);
  for (int count : buttons) EXPECT_EQ(count, 1);
}

TEST(Layout, WindowNamesAndCentredPlace) {
  const layout::Control& first = layout::Controls()[0];
  EXPECT_EQ(layout::WindowName(first), "分组框1");
  const struct {
    layout::Rect screen;
    layout::Point place;
  } cases[] = {
      {{0, 0, 1280, 800}, {353, 236}},
      {{0, 0, 1025, 768}, {225, 220}},       // remainders dropped
      {{1920, 0, 1280, 1024}, {2273, 348}},  // a second screen
  };
  for (const auto& c : cases) EXPECT_EQ(layout::CentredPlace(c.screen), c.place);
}

// The panel's page on the maker's host, without a scheme, at medium size;
// offline when the engine runs without its sandbox.
TEST(Layout, WebPanelSettings) {
  for (bool sandboxed : {true, false}) {
    const WebPanelSettings settings = WindowPanelSettings(sandboxed);
    EXPECT_EQ(settings.address, std::string(kHomePage) + "/a/add/kzt.asp");
    EXPECT_EQ(settings.textSize, 2);
    EXPECT_EQ(settings.offline, !sandboxed);
    EXPECT_FALSE(settings.silent);
  }
  const int sizes[][2] = {{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {7, 4}};
  for (const auto& [size, clamped] : sizes) EXPECT_EQ(ClampedTextSize(size), clamped) << size;
}

TEST(Messages, StartFailure) {
  EXPECT_EQ(StartFailureTitle(), "\xC6\xF4\xB6\xAF\xCA\xA7\xB0\xDC");  // 启动失败
  // 无法载入启动窗口：内嵌网页控件无法创建。
  EXPECT_EQ(StartFailureText(),
            "\xCE\xDE\xB7\xA8\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xA3\xBA\xC4\xDA"
            "\xC7\xB6\xCD\xF8\xD2\xB3\xBF\xD8\xBC\xFE\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xA1\xA3");
}

}  // namespace
}  // namespace vormaline
