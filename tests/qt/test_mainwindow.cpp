#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "qt/mainwindow.h"
#include "support/keptbytes.h"
#include "support/qtbytes.h"
#include "support/qtfakes.h"
#include "ui/layout.h"
#include "ui/usagetext.h"

using vormaline::MainWindow;

namespace {

using vormaline::Box;
using vormaline::Button;
using vormaline::test::Bytes;
using vormaline::test::Std;

QString Name(const char* utf8) { return QString::fromUtf8(utf8); }

bool Near(QRgb a, QRgb b, int tolerance = 0) {
  return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
         qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Counts the pixels of an area that satisfy a test.
template <typename Test>
int Count(const QImage& image, const QRect& area, Test test) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
  }
  return n;
}

// The extent of the pixels a text really paints, from its left edge and from
// the top of its line: glyph metrics include side bearings a label may cut.
QSize InkSize(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(0, metrics.ascent(), text);
  painter.end();
  int right = 0, top = image.height(), bottom = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 160) {
        right = qMax(right, x + 1);
        top = qMin(top, y);
        bottom = qMax(bottom, y + 1);
      }
    }
  }
  return {right, bottom > top ? bottom - top : 0};
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  vormaline::fakes::FakePanels panels_;
  std::unique_ptr<MainWindow> window_;

  template <typename T = QWidget>
  T* Control(const char* name) const {
    auto* widget = window_->findChild<T*>(Name(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }

  // Shows the window and waits until it has the keyboard.
  void ShowActive() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void Focus(QWidget* widget) {
    widget->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), widget);
  }

 private slots:
  void init() {
    window_ = MainWindow::Create();
    vormaline::WebPanelSettings settings;
    settings.address = "www.vormaline.example/a/add/kzt.asp";
    QVERIFY(window_->AttachPanel(panels_, settings));
  }
  void cleanup() {
    window_.reset();
    panels_ = vormaline::fakes::FakePanels();
  }

  // The panel joins a window on screen, where the user may be typing: it
  // takes neither the window's native surface nor its keyboard focus, and it
  // is never seen.
  void webPanelJoinsAShownWindowBelowItsClientArea() {
    window_ = MainWindow::Create();
    ShowActive();
    auto* roster = Control<QPlainTextEdit>("编辑框9");
    Focus(roster);
    const WId native = window_->winId();

    QWidget* panel =
        window_->AttachPanel(panels_, vormaline::WebPanelSettings{.address = "", .textSize = 3});
    QVERIFY(panel);
    QCOMPARE(panels_.requested.back().textSize, 3);
    QCOMPARE(Control("超文本浏览框1"), panel);
    QCOMPARE(panel->geometry(), QRect(4, 301, 560, 65));
    QVERIFY(panel->y() >= window_->height());
    QVERIFY(panel->window() != window_.get());
    QVERIFY(!panel->window()->isVisible());
    QCOMPARE(window_->winId(), native);
    QCOMPARE(QApplication::focusWidget(), roster);

    // It goes with the window.
    QPointer<QWidget> host = panel->window();
    window_.reset();
    QVERIFY(host.isNull());
  }

  void panelThatCannotBeMadeLeavesNothingBehind() {
    const qsizetype before = QApplication::topLevelWidgets().size();
    vormaline::fakes::FakePanels none;
    none.fail = true;
    QVERIFY(!window_->AttachPanel(none, vormaline::WebPanelSettings{}));
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
  }

  void window() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Yarrox-ＶＯＲＭＡＬＩＮＥ V1.5 －Olvandry"));
    QCOMPARE(window_->minimumSize(), QSize(568, 298));
    QCOMPARE(window_->maximumSize(), QSize(568, 298));
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    QVERIFY(window_->isHidden());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window_->pos(), QPoint(screen.x() + (screen.width() - 574) / 2,
                                    screen.y() + (screen.height() - 327) / 2));
    // The icon comes once the window is on screen.
    window_->ShowForTyping();
    QTRY_VERIFY(window_->windowIcon().availableSizes().contains(QSize(16, 16)));
    QVERIFY(window_->windowIcon().availableSizes().contains(QSize(32, 32)));
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QColor>("text");  // caption colour of a group box
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("alignment");

    const QString w = QStringLiteral("MainWindow");
    const QString a = Name("分组框1"), b = Name("分组框2"), c = Name("分组框3");
    const QColor none;
    const QColor black(0, 0, 0), white(255, 255, 255), blue(0, 0, 255), grey(63, 61, 69);
    const QColor navy(0, 0, 128), maroon(128, 0, 0);
    const int arrow = Qt::ArrowCursor, hand = Qt::PointingHandCursor, cross = Qt::CrossCursor;
    const int ibeam = Qt::IBeamCursor;
    const int left = Qt::AlignLeft | Qt::AlignVCenter, centre = Qt::AlignHCenter | Qt::AlignVCenter;
    auto row = [](const char* name, const char* cls, const QString& parent, QRect place,
                  const char* caption, int cursor, QColor text, QColor background, int align) {
      QTest::newRow(name) << Name(name) << QString::fromLatin1(cls) << parent << place
                          << Name(caption) << cursor << text << background << align;
    };
    row("分组框1", "QGroupBox", w, {3, 4, 262, 130}, "赛事说明", arrow, blue, none,
        Qt::AlignHCenter);
    row("标签1", "QLabel", a, {4, 12, 24, 24}, "宗旨", arrow, black, none, left);
    row("编辑框1", "QLineEdit", a, {29, 13, 194, 20}, "", ibeam, grey, white, left);
    row("按钮4", "QPushButton", a, {225, 13, 32, 20}, "清空", cross, none, none, 0);
    row("按钮1", "QPushButton", a, {225, 13, 32, 20}, "默认", hand, none, none, 0);
    row("标签2", "QLabel", a, {4, 35, 24, 24}, "规则", arrow, black, none, left);
    row("编辑框2", "QLineEdit", a, {29, 36, 194, 20}, "", ibeam, grey, white, left);
    row("按钮5", "QPushButton", a, {225, 36, 32, 20}, "清空", cross, none, none, 0);
    row("按钮2", "QPushButton", a, {225, 36, 32, 20}, "默认", hand, none, none, 0);
    row("标签3", "QLabel", a, {4, 57, 24, 24}, "地点", arrow, black, none, left);
    row("编辑框3", "QLineEdit", a, {29, 59, 194, 20}, "", ibeam, grey, white, left);
    row("按钮6", "QPushButton", a, {225, 59, 32, 20}, "清空", cross, none, none, 0);
    row("按钮3", "QPushButton", a, {225, 59, 32, 20}, "默认", hand, none, none, 0);
    row("标签4", "QLabel", a, {4, 81, 24, 24}, "时间", arrow, black, none, left);
    row("编辑框4", "QLineEdit", a, {29, 82, 160, 20}, "", ibeam, QColor(128, 128, 255), white,
        centre);
    row("按钮9", "QPushButton", a, {191, 82, 32, 20}, "刷新", cross, none, none, 0);
    row("按钮7", "QPushButton", a, {225, 82, 32, 20}, "推荐", hand, none, none, 0);
    row("按钮8", "QPushButton", a, {225, 82, 32, 20}, "最后", arrow, none, none, 0);
    row("标签5", "QLabel", a, {4, 103, 24, 24}, "密码", arrow, black, none, left);
    row("编辑框5", "QLineEdit", a, {29, 105, 88, 20}, "", ibeam, blue, white, centre);
    row("标签6", "QLabel", a, {133, 103, 35, 24}, "组织者", arrow, black, none, left);
    row("编辑框6", "QLineEdit", a, {169, 105, 88, 20}, "", ibeam, blue, white, centre);
    row("分组框2", "QGroupBox", w, {3, 133, 262, 165}, "", arrow, black, none, Qt::AlignLeft);
    row("标签7", "QLabel", b, {4, 7, 24, 24}, "家族", arrow, black, none, left);
    row("编辑框7", "QLineEdit", b, {29, 10, 88, 20}, "", ibeam, navy, QColor(230, 230, 255),
        centre);
    row("标签8", "QLabel", b, {121, 10, 20, 20}, "VS", arrow, QColor(236, 236, 236),
        QColor(255, 0, 0), left);
    row("标签9", "QLabel", b, {144, 7, 24, 24}, "家族", arrow, black, none, left);
    row("编辑框8", "QLineEdit", b, {169, 10, 88, 20}, "", ibeam, maroon, QColor(255, 230, 255),
        centre);
    row("编辑框9", "QPlainTextEdit", b, {4, 36, 125, 125}, "", ibeam, navy, white, 0);
    row("编辑框10", "QPlainTextEdit", b, {132, 36, 125, 125}, "", ibeam, maroon, white, 0);
    row("分组框3", "QGroupBox", w, {270, 4, 295, 294}, "对阵列表", arrow, blue, none,
        Qt::AlignHCenter);
    row("编辑框11", "QPlainTextEdit", c, {5, 11, 285, 256}, "", ibeam, navy, white, 0);
    row("按钮10", "QPushButton", c, {13, 269, 70, 20}, "开始排表", hand, none, none, 0);
    row("按钮11", "QPushButton", c, {112, 269, 70, 20}, "复制内容", hand, none, none, 0);
    row("按钮12", "QPushButton", c, {208, 269, 70, 20}, "访问官网", hand, none, none, 0);
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(int, cursor);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(int, alignment);

    auto* widget = window_->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), place);
    QVERIFY(widget->isEnabled());
    QVERIFY(widget->isVisibleTo(window_.get()));
    // A multi-line box shows its pointer over the text area, not the frame.
    auto* multiLine = qobject_cast<QPlainTextEdit*>(widget);
    QCOMPARE(int((multiLine ? multiLine->viewport() : widget)->cursor().shape()), cursor);

    const QPalette& palette = widget->palette();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      QCOMPARE(group->title(), caption);
      QCOMPARE(int(group->alignment()), alignment);
      QCOMPARE(palette.color(QPalette::WindowText), text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), caption);
      QCOMPARE(int(label->alignment()), alignment);
      QVERIFY(!label->wordWrap());
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
      QVERIFY(label->autoFillBackground());
      QCOMPARE(palette.color(label->foregroundRole()), text);
      const QColor face = window_->palette().color(QPalette::Window);
      QCOMPARE(palette.color(label->backgroundRole()), background.isValid() ? background : face);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      QCOMPARE(line->text(), caption);
      QCOMPARE(int(line->alignment() & Qt::AlignHorizontal_Mask),
               alignment & Qt::AlignHorizontal_Mask);
      QVERIFY(!line->isReadOnly());
      QCOMPARE(line->echoMode(), QLineEdit::Normal);  // the password shows in clear
      QCOMPARE(palette.color(QPalette::Text), text);
      QCOMPARE(palette.color(QPalette::Base), background);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
      // The output box's usage text is checked on its own.
      if (name != Name("编辑框11")) QVERIFY(multi->toPlainText().isEmpty());
      QVERIFY(!multi->isReadOnly());
      QCOMPARE(multi->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      QCOMPARE(multi->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QCOMPARE(multi->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      QCOMPARE(multi->textCursor().position(), 0);
      QVERIFY(!multi->textCursor().hasSelection());
      QCOMPARE(palette.color(QPalette::Text), text);
      QCOMPARE(palette.color(QPalette::Base), background);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), caption);
      QVERIFY(!button->isDefault());
      QVERIFY(!button->autoDefault());
      QVERIFY(button->icon().isNull());
    } else {
      QFAIL("unexpected kind of control");
    }
  }

  void everyControlIsNamedOnce() {
    const QRegularExpression pattern(QStringLiteral(
        "^(分组框[1-3]|标签[1-9]|编辑框([1-9]|1[01])|按钮([1-9]|1[0-2])|超文本浏览框1)$"));
    QStringList names;
    for (const QWidget* child : window_->findChildren<QWidget*>()) {
      if (pattern.match(child->objectName()).hasMatch()) names << child->objectName();
    }
    QCOMPARE(names.size(), 3 + 9 + 11 + 12 + 1);
    names.removeDuplicates();
    QCOMPARE(names.size(), 36);
  }

  void fonts() {
    // Both name the same faces, and only installed ones: a missing one costs a
    // search of the font configuration when the font is first drawn.
    const QFont badge = Control("标签8")->font();
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : badge.families()) {
      QVERIFY2(installed.contains(family, Qt::CaseInsensitive), qPrintable(family));
    }
    QVERIFY(badge.bold());
    QCOMPARE(badge.pixelSize(), 16);
    const QFont small = Control("按钮8")->font();
    QCOMPARE(small.families(), badge.families());
    QVERIFY(!small.bold());
    QCOMPARE(small.pixelSize(), 12);
    QCOMPARE(Control("按钮10")->font().pixelSize(), 12);
    QCOMPARE(Control("编辑框11")->font().pixelSize(), 12);

    // "VS" fits inside the badge's border whatever face stood in for Song.
    QVERIFY(QFontMetrics(badge).horizontalAdvance(QStringLiteral("VS")) <= 18);

    if (!QFontDatabase::families().contains(QStringLiteral("Noto Serif CJK SC"))) {
      QSKIP("no serif CJK face installed");
    }
    for (const char* name : {"标签8", "按钮8"}) {
      const QString family = QFontInfo(Control(name)->font()).family();
      QVERIFY2(family.contains(QStringLiteral("Serif CJK")), qPrintable(family));
    }
  }

  // Captions and the widest time stamp fit their controls at the chosen face.
  void textsFit() {
    for (QLabel* label : window_->findChildren<QLabel*>()) {
      const QSize ink = InkSize(label->font(), label->text());
      QVERIFY2(ink.width() <= label->contentsRect().width(), qPrintable(label->objectName()));
      QVERIFY2(ink.height() <= label->contentsRect().height(), qPrintable(label->objectName()));
    }
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
      const QFontMetrics metrics(button->font());
      QVERIFY2(metrics.horizontalAdvance(button->text()) <= button->width() - 4,
               qPrintable(button->objectName()));
      QVERIFY2(metrics.tightBoundingRect(button->text()).height() <= button->height() - 4,
               qPrintable(button->objectName()));
    }
    // Frame and text margins take four pixels a side.
    auto* time = Control<QLineEdit>("编辑框4");
    const QString widest = QStringLiteral("2026年12月31日 23点59分");
    QVERIFY(QFontMetrics(time->font()).horizontalAdvance(widest) <= time->width() - 8);
  }

  // What a person sees: the red badge with light text in a black border, the
  // tinted clan boxes, the blue captions of the first and third group boxes.
  void grabShowsTheColours() {
    ShowActive();
    const QImage image = window_->grab().toImage();
    if (qEnvironmentVariableIsSet("VORMALINE_GRAB"))
      image.save(qEnvironmentVariable("VORMALINE_GRAB"));
    QCOMPARE(image.size(), QSize(568, 298));
    auto at = [&](const char* name, QPoint p) {
      return image.pixel(Control(name)->mapTo(window_.get(), p));
    };

    const QRect badge(Control("标签8")->mapTo(window_.get(), QPoint(0, 0)), QSize(20, 20));
    QVERIFY(Near(at("标签8", {0, 0}), qRgb(0, 0, 0), 40));
    QVERIFY(Near(at("标签8", {1, 18}), qRgb(255, 0, 0)));
    QVERIFY(Count(image, badge, [](QRgb p) { return Near(p, qRgb(236, 236, 236), 10); }) >= 8);

    QVERIFY(Near(at("编辑框7", {44, 10}), qRgb(230, 230, 255)));
    QVERIFY(Near(at("编辑框8", {44, 10}), qRgb(255, 230, 255)));
    QVERIFY(Near(at("编辑框1", {97, 10}), qRgb(255, 255, 255)));
    QVERIFY(Near(at("编辑框9", {60, 60}), qRgb(255, 255, 255)));

    auto blue = [](QRgb p) { return qBlue(p) > 180 && qRed(p) < 90 && qGreen(p) < 90; };
    QVERIFY(Count(image, QRect(3 + 100, 4, 62, 10), blue) >= 10);
    QVERIFY(Count(image, QRect(270 + 110, 4, 75, 10), blue) >= 10);
    QCOMPARE(Count(image, QRect(3, 133, 262, 6), blue), 0);

    // Between the group boxes the window shows the face colour.
    QVERIFY(Near(image.pixel(267, 150), window_->palette().color(QPalette::Window).rgb()));
  }

  void outputBoxStartsWithTheUsageText() {
    QCOMPARE(Bytes(window_->Text(Box::Output)), Bytes(vormaline::UsageText()));
    ShowActive();
    auto* output = Control<QPlainTextEdit>("编辑框11");
    QCOMPARE(output->verticalScrollBar()->value(), 0);
    QVERIFY(output->verticalScrollBar()->maximum() > 0);  // longer than the box
  }

  void textRoundTrip_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QByteArray>("gbk");
    struct Named {
      Box box;
      const char* name;
    };
    const Named single[] = {{Box::Motto, "编辑框1"}, {Box::FirstClan, "编辑框7"}};
    const Named multi[] = {{Box::FirstRoster, "编辑框9"}, {Box::Output, "编辑框11"}};
    const QByteArray longLine = QByteArray("\xBA\xA3", 2).repeated(150);
    auto rows = [&](const Named& b) {
      const int box = int(b.box);
      QTest::addRow("%s empty", b.name) << box << QByteArray();
      QTest::addRow("%s 0x7C trail", b.name) << box << QByteArray("\x81\x7C|x");
      QTest::addRow("%s emoji", b.name) << box << QByteArray("Kim\x94\x39\xFC\x36");
      QTest::addRow("%s long line", b.name) << box << longLine;
    };
    for (const Named& b : single) rows(b);
    for (const Named& b : multi) rows(b);
    // Beyond the 32767 characters a line edit takes by default.
    QTest::newRow("编辑框1 40000 bytes") << int(Box::Motto) << QByteArray(40000, 'x');
    // What was read goes back as it was read, whatever it holds.
    for (const auto& kept : vormaline::test::KeptByteSequences()) {
      const QByteArray bytes(kept.bytes.data(), qsizetype(kept.bytes.size()));
      for (const Named& b : single)
        QTest::addRow("%s %s", b.name, kept.name) << int(b.box) << bytes;
      for (const Named& b : multi) {
        QTest::addRow("%s %s among lines", b.name, kept.name)
            << int(b.box) << QByteArray("x\r\n") + bytes + "\r\n" + bytes + "\r\n\xD7\xDA";
      }
    }
    for (const Named& b : multi) {
      QTest::addRow("%s empty lines", b.name)
          << int(b.box) << QByteArray("\r\n\xD5\xC5\xC8\xFD\r\n\r\n\r\nLi Si\r\n");
      QTest::addRow("%s only breaks", b.name) << int(b.box) << QByteArray("\r\n\r\n");
    }
  }
  void textRoundTrip() {
    QFETCH(int, box);
    QFETCH(QByteArray, gbk);
    window_->SetText(Box(box), Std(gbk));
    QCOMPARE(Bytes(window_->Text(Box(box))), gbk);
  }

  // A line the user changed is written afresh; the lines around it keep
  // their bytes, also when they moved.
  void typedTextIsEncodedAfreshAndTheRestKept() {
    ShowActive();
    auto* roster = Control<QPlainTextEdit>("编辑框9");
    window_->SetText(Box::FirstRoster, "\xA2\xE3\r\nb\xFF\r\n\x84\x31\x82\x36");
    QCOMPARE(roster->toPlainText(), QStringLiteral("€\nb\uFFFD\n\uFE10"));
    Focus(roster);
    roster->moveCursor(QTextCursor::Start);
    roster->insertPlainText(QStringLiteral("\u20AC\uE78D\U00020087\n"));  // as typed
    QCOMPARE(Bytes(window_->Text(Box::FirstRoster)),
             QByteArray("\x80\xA6\xD9\x95\x32\x90\x31\r\n\xA2\xE3\r\nb\xFF\r\n\x84\x31\x82\x36"));
    auto* motto = Control<QLineEdit>("编辑框1");
    window_->SetText(Box::Motto, "\xA2\xE3");
    Focus(motto);
    motto->end(false);
    motto->insert(QStringLiteral("\u20AC"));
    QCOMPARE(Bytes(window_->Text(Box::Motto)), QByteArray("\x80\x80"));
  }

  void setTextLeavesTheCaretAtTheStart() {
    ShowActive();
    auto* roster = Control<QPlainTextEdit>("编辑框9");
    window_->SetText(Box::FirstRoster, Std(QByteArray("name\r\n").repeated(40)));
    QCOMPARE(roster->textCursor().position(), 0);
    QCOMPARE(roster->verticalScrollBar()->value(), 0);
    window_->SetText(Box::Motto, "motto");
    QCOMPARE(Control<QLineEdit>("编辑框1")->cursorPosition(), 0);
  }

  void appendGoesToTheEndAndIsNotUndone() {
    ShowActive();
    auto* roster = Control<QPlainTextEdit>("编辑框9");
    window_->SetText(Box::FirstRoster, "a\r\nb");
    roster->moveCursor(QTextCursor::Start);
    for (int i = 0; i < 40; ++i) window_->Append(Box::FirstRoster, "\r\nname");
    QCOMPARE(Bytes(window_->Text(Box::FirstRoster)),
             QByteArray("a\r\nb") + QByteArray("\r\nname").repeated(40));
    QVERIFY(roster->textCursor().atEnd());
    QCOMPARE(roster->verticalScrollBar()->value(), roster->verticalScrollBar()->maximum());
    QVERIFY(roster->verticalScrollBar()->maximum() > 0);
    roster->undo();
    QCOMPARE(window_->Text(Box::FirstRoster).size(), std::size_t(4 + 6 * 40));
  }

  // Each id reaches the control of its window name (编辑框n, 按钮n), and only that one.
  void idsReachTheControlsOfTheirNames() {
    for (int n = 1; n <= vormaline::kBoxCount; ++n) {
      const std::string text = "box " + std::to_string(n);
      window_->SetText(Box(n), text);
      QWidget* named = Control(QStringLiteral("编辑框%1").arg(n).toUtf8().constData());
      const QString shown = qobject_cast<QLineEdit*>(named)
                                ? qobject_cast<QLineEdit*>(named)->text()
                                : qobject_cast<QPlainTextEdit*>(named)->toPlainText();
      QCOMPARE(shown, QString::fromStdString(text));
      QCOMPARE(window_->Text(Box(n)), text);
    }
    for (int n = 1; n <= vormaline::kButtonCount; ++n) {
      QWidget* named = Control(QStringLiteral("按钮%1").arg(n).toUtf8().constData());
      int clicks = 0;
      window_->OnClick(Button(n), [&clicks] { ++clicks; });
      static_cast<QPushButton*>(named)->click();
      QCOMPARE(clicks, 1);
      window_->SetShown(Button(n), false);
      QVERIFY(named->isHidden());
      window_->SetShown(Button(n), true);
      QVERIFY(!named->isHidden());
    }
  }

  void showAndHide() {
    ShowActive();
    auto* clear = Control("按钮4");
    Focus(clear);
    window_->SetShown(Button::ClearMotto, false);
    QVERIFY(clear->isHidden());
    // The focus does not wander to the neighbour that took the hidden one's place.
    QCOMPARE(QApplication::focusWidget(), Control("编辑框9"));
    window_->SetShown(Button::RestoreMotto, false);
    window_->SetShown(Button::ClearMotto, true);
    QVERIFY(clear->isVisible());
    QVERIFY(Control("按钮1")->isHidden());
  }

  void firstFocusAndReactivation() {
    ShowActive();
    QCOMPARE(QApplication::focusWidget(), Control("编辑框9"));
    Focus(Control("编辑框6"));

    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTRY_COMPARE(QApplication::focusWidget(), Control("编辑框6"));
  }

  void tabCycle_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab;
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
    auto row = [](const char* tag, const char* from, int key, int modifiers, const char* to) {
      QTest::newRow(tag) << Name(from) << key << modifiers << Name(to);
    };
    row("tab 9 -> 10", "编辑框9", tab, none, "编辑框10");
    row("tab 10 -> 9", "编辑框10", tab, none, "编辑框9");
    row("shift+tab 9 -> 10", "编辑框9", backtab, shift, "编辑框10");
    row("shift+tab 10 -> 9", "编辑框10", backtab, shift, "编辑框9");
    row("tab+shift 10 -> 9", "编辑框10", tab, shift, "编辑框9");
    row("tab from a field", "编辑框1", tab, none, "编辑框9");
    row("shift+tab from a field", "编辑框1", backtab, shift, "编辑框10");
    row("tab from the output box", "编辑框11", tab, none, "编辑框9");
    row("shift+tab from the output box", "编辑框11", backtab, shift, "编辑框10");
    row("tab from a button", "按钮10", tab, none, "编辑框9");
    row("shift+tab from a clan box", "编辑框8", backtab, shift, "编辑框10");
  }
  void tabCycle() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    ShowActive();
    const std::string before9 = window_->Text(Box::FirstRoster);
    const std::string before10 = window_->Text(Box::SecondRoster);
    const std::string before11 = window_->Text(Box::Output);
    Focus(window_->findChild<QWidget*>(from));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
    // No tab character is typed anywhere.
    QCOMPARE(window_->Text(Box::FirstRoster), before9);
    QCOMPARE(window_->Text(Box::SecondRoster), before10);
    QCOMPARE(window_->Text(Box::Output), before11);
  }

  void escapeCloses_data() {
    QTest::addColumn<QString>("from");
    for (const char* name : {"编辑框9", "编辑框11", "编辑框1", "编辑框5", "按钮12"}) {
      QTest::newRow(name) << Name(name);
    }
  }
  void escapeCloses() {
    QFETCH(QString, from);
    ShowActive();
    QSignalSpy closing(window_.get(), &MainWindow::closing);
    Focus(window_->findChild<QWidget*>(from));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!window_->isVisible());
    QCOMPARE(closing.count(), 1);
    window_->close();  // a second request finds the window closing already
    QCOMPARE(closing.count(), 1);
  }

  void closeBoxPathEmitsClosingOnce() {
    ShowActive();
    QSignalSpy closing(window_.get(), &MainWindow::closing);
    QVERIFY(window_->close());
    QCOMPARE(closing.count(), 1);
  }

  void enterOutsideMultiLineBoxesDoesNothing_data() {
    QTest::addColumn<QString>("from");
    for (const char* name : {"编辑框1", "编辑框7", "按钮10", "按钮4"})
      QTest::newRow(name) << Name(name);
  }
  void enterOutsideMultiLineBoxesDoesNothing() {
    QFETCH(QString, from);
    ShowActive();
    int clicks = 0;
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
      connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    }
    window_->SetText(Box::Motto, "motto");
    window_->SetText(Box::FirstClan, "clan");
    QWidget* start = window_->findChild<QWidget*>(from);
    Focus(start);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(start, key);
    QCOMPARE(QApplication::focusWidget(), start);
    QCOMPARE(clicks, 0);
    QCOMPARE(window_->Text(Box::Motto), std::string("motto"));
    QCOMPARE(window_->Text(Box::FirstClan), std::string("clan"));
    QVERIFY(window_->isVisible());
  }

  void enterInARosterStartsANewLine() {
    ShowActive();
    window_->SetText(Box::SecondRoster, "");
    Focus(Control("编辑框10"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
    QCOMPARE(Bytes(window_->Text(Box::SecondRoster)), QByteArray("A\r\nB"));
  }

  // An edit box shows its selection only while it has the focus.
  void selectionHiddenWithoutFocus() {
    ShowActive();
    auto* roster = Control<QPlainTextEdit>("编辑框9");
    window_->SetText(Box::FirstRoster, "WWWWWWWW\r\nWWWWWWWW");
    Focus(roster);
    roster->selectAll();
    const QColor highlight = roster->palette().color(QPalette::Active, QPalette::Highlight);
    auto highlighted = [&](QRgb p) { return Near(p, highlight.rgb(), 8); };
    const QRect area(roster->mapTo(window_.get(), QPoint(4, 4)), QSize(60, 24));
    QVERIFY(Count(window_->grab().toImage(), area, highlighted) > 50);
    Focus(Control("编辑框10"));
    QCOMPARE(Count(window_->grab().toImage(), area, highlighted), 0);
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
