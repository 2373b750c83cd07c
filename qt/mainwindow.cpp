#include "qt/mainwindow.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <initializer_list>
#include <limits>

#include "qt/firstframe.h"
#include "qt/gbktext.h"
#include "ui/layout.h"
#include "ui/usagetext.h"

// Resources compiled into a static library are registered only when asked for.
static void RegisterResources() { Q_INIT_RESOURCE(vormaline); }

namespace vormaline {

namespace {

QString Str(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

QRect ToQRect(const layout::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// The Song face the badge and one button were designed with; Linux has none,
// so the installed serif CJK faces stand in, in that order of preference.
// Only installed families are named: each missing one costs a search of the
// system's font configuration when the font is first drawn. Asked once: the
// badge and the button share the list, and every query of the font database
// by writing system walks all its families.
QStringList FindSongFamilies() {
  const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  QStringList families;
  for (const char16_t* preferred : {u"宋体", u"SimSun", u"NSimSun", u"Noto Serif CJK SC",
                                    u"Source Han Serif SC", u"AR PL UMing CN"}) {
    const QString family = QString::fromUtf16(preferred);
    if (installed.contains(family, Qt::CaseInsensitive)) families.append(family);
  }
  for (const QString& family : installed) {
    const bool serif = family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) ||
                       family.contains(QLatin1String("Song"), Qt::CaseInsensitive) ||
                       family.contains(QLatin1String("Ming"), Qt::CaseInsensitive);
    if (serif && !families.contains(family, Qt::CaseInsensitive)) families.append(family);
  }
  return families;
}

const QStringList& SongFamilies() {
  static const QStringList families = FindSongFamilies();
  return families;
}

QFont SongFont(int pixels, bool bold) {
  QFont font;
  font.setFamilies(SongFamilies());
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The platform's interface face at the size the 20-pixel rows were drawn for.
// A face without Chinese (DejaVu Sans on a desktop set up in English) leaves
// the Chinese to a fallback of other proportions, and its wide digits overflow
// the time box; a Chinese interface face then goes first.
QFont InterfaceFont() {
  QFont font = QApplication::font();
  font.setPixelSize(12);
  const QString family = QFontInfo(font).family();
  if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese)) {
    QStringList families = {
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei")};
    families.append(family);
    font.setFamilies(families);
  }
  return font;
}

struct Colour {
  QPalette::ColorRole role;
  QRgb rgb;
};

// Sets roles in every colour group, so an inactive window keeps the colours;
// all at once, as every change of a palette is passed down to the children.
void Paint(QWidget* widget, std::initializer_list<Colour> colours) {
  QPalette palette = widget->palette();
  for (const Colour& colour : colours) palette.setColor(colour.role, QColor(colour.rgb));
  widget->setPalette(palette);
}

// An edit box shows its selection only while it has the focus: the inactive
// group (used without focus) draws selected text like any other.
void PaintEditBox(QWidget* box, const layout::Control& control) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Text, QColor(control.text));
  palette.setColor(QPalette::Base, QColor(control.background));
  palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(control.background));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(control.text));
  box->setPalette(palette);
}

// A group box drawn the classic way: an etched frame whose top runs through the
// caption line. The caption itself is a GroupCaption.
class GroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Through the middle of a 12-pixel caption, clear of labels placed at y = 7.
    const int frameTop = qMin(QFontMetrics(font()).height() / 2, 6);
    qDrawShadeRect(&painter, 0, frameTop, width(), height() - frameTop, palette(), true, 1, 0);
  }
};

// A group box's caption, drawn by a sibling lying over the box's top edge. The
// controls placed 11 to 13 pixels below a box's top would cover the lower part
// of a 12-pixel caption drawn inside the box, so the caption's ink starts two
// pixels above the box, in the window's free margin, and ends above them.
class GroupCaption : public QWidget {
 public:
  static constexpr int kRise = 2;

  explicit GroupCaption(QGroupBox* box) : QWidget(box->parentWidget()), box_(box) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QRect place = box->geometry();
    setGeometry(place.x(), place.y() - kRise, place.width(), QFontMetrics(box->font()).height());
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QString caption = box_->title();
    if (caption.isEmpty()) return;
    const QFontMetrics metrics(box_->font());
    const QRect ink = metrics.tightBoundingRect(caption);
    const int width = metrics.horizontalAdvance(caption);
    const int left = (box_->alignment() & Qt::AlignHCenter) ? (this->width() - width) / 2 : 8;
    QPainter painter(this);
    painter.fillRect(left - 2, 0, width + 4, ink.height(), box_->palette().window());
    painter.setFont(box_->font());
    painter.setPen(box_->palette().color(QPalette::WindowText));
    painter.drawText(left, -ink.top(), caption);
  }

 private:
  QGroupBox* box_;
};

// The "VS" badge: light text on red inside a black line. A framed QLabel draws
// frame and text in one colour, so the line is drawn here.
class Badge : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

QWidget* MakeGroupBox(const layout::Control& control, QWidget* parent) {
  auto* box = new GroupBox(Str(control.caption), parent);
  box->setAlignment(control.caption && *control.caption ? Qt::AlignHCenter : Qt::AlignLeft);
  // Styles differ in the role they draw the caption with; children set their own.
  Paint(box, {{QPalette::WindowText, control.text}, {QPalette::Text, control.text}});
  return box;
}

QWidget* MakeLabel(const layout::Control& control, QWidget* parent) {
  const bool badge = control.face == layout::Face::VsBadge;
  QLabel* label =
      badge ? new Badge(Str(control.caption), parent) : new QLabel(Str(control.caption), parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(false);
  label->setTextFormat(Qt::PlainText);
  label->setMargin(0);
  label->setIndent(0);
  label->setAutoFillBackground(true);
  if (badge) {
    label->setContentsMargins(1, 1, 1, 1);  // inside the line
    Paint(label, {{QPalette::Window, control.background},
                  {QPalette::WindowText, qRgb(0, 0, 0)},
                  {QPalette::BrightText, control.text}});
    label->setForegroundRole(QPalette::BrightText);
    QFont font = SongFont(16, true);
    // Serif stand-ins set Latin wider than the Song face; condense to fit.
    const int room = control.place.width - 2;
    const int needed = QFontMetrics(font).horizontalAdvance(Str(control.caption));
    if (needed > room) font.setStretch(qMax(50, 100 * room / needed));
    label->setFont(font);
  } else {
    Paint(label, {{QPalette::WindowText, control.text}});
  }
  return label;
}

QWidget* MakeLineEdit(const layout::Control& control, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // Qt's default of 32767 characters would cut a longer stored text on load.
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setAlignment(control.centred ? Qt::AlignHCenter : Qt::AlignLeft);
  PaintEditBox(edit, control);
  return edit;
}

QWidget* MakeTextEdit(const layout::Control& control, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The usage text's framed title is 22 full-width characters, exactly the
  // output box's text width at 12 pixels; a wider margin would wrap its corner.
  edit->document()->setDocumentMargin(1);
  PaintEditBox(edit, control);
  return edit;
}

QWidget* MakeButton(const layout::Control& control, QWidget* parent) {
  auto* button = new QPushButton(Str(control.caption), parent);
  button->setAutoDefault(false);
  button->setDefault(false);
  switch (control.pointer) {
    case layout::Pointer::Hand:
      button->setCursor(Qt::PointingHandCursor);
      break;
    case layout::Pointer::Cross:
      button->setCursor(Qt::CrossCursor);
      break;
    case layout::Pointer::Usual:
      break;
  }
  if (control.face == layout::Face::SongSmall) button->setFont(SongFont(12, false));
  return button;
}

// Made inside their parent, so that each takes the window's font and palette
// once, rather than as a window of its own first and again when moved in.
QWidget* Make(const layout::Control& control, QWidget* parent) {
  switch (control.kind) {
    case layout::Kind::GroupBox:
      return MakeGroupBox(control, parent);
    case layout::Kind::Label:
      return MakeLabel(control, parent);
    case layout::Kind::LineEdit:
      return MakeLineEdit(control, parent);
    case layout::Kind::TextEdit:
      return MakeTextEdit(control, parent);
    case layout::Kind::Button:
      return MakeButton(control, parent);
  }
  return nullptr;
}

// The 16-colour images come first in the icon file: 32 × 32, then 16 × 16.
QIcon WindowIcon() {
  QIcon icon;
  QImageReader reader(QStringLiteral(":/vormaline/vormaline.ico"));
  for (int i = 0; i < 2 && reader.jumpToImage(i); ++i) {
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// The text of a multi-line box as typed: paragraph and line separators become
// '\n', everything else (a no-break space included) stays as it is.
QString PlainText(const QPlainTextEdit* edit) {
  QString text = edit->document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text;
}

}  // namespace

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(layout::kTitle));
  setFixedSize(layout::kClientWidth, layout::kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    const layout::Point place =
        layout::CentredPlace({area.x(), area.y(), area.width(), area.height()});
    move(place.x, place.y);
  }

  setFont(InterfaceFont());

  // The table lists every group box before its children; index 0 is the window.
  std::array<QWidget*, 4> groups = {this, nullptr, nullptr, nullptr};
  for (const layout::Control& control : layout::Controls()) {
    QWidget* widget = Make(control, groups.at(std::size_t(control.group)));
    widget->setObjectName(QString::fromUtf8(layout::WindowName(control)));
    widget->setGeometry(ToQRect(control.place));
    const auto index = std::size_t(control.number - 1);
    switch (control.kind) {
      case layout::Kind::GroupBox:
        groups.at(std::size_t(control.number)) = widget;
        if (!control.caption || !*control.caption) break;
        new GroupCaption(static_cast<QGroupBox*>(widget));
        break;
      case layout::Kind::LineEdit:
        boxes_.at(index).line = static_cast<QLineEdit*>(widget);
        break;
      case layout::Kind::TextEdit:
        boxes_.at(index).multi = static_cast<QPlainTextEdit*>(widget);
        break;
      case layout::Kind::Button:
        buttons_.at(index) = static_cast<QPushButton*>(widget);
        break;
      case layout::Kind::Label:
        break;
    }
  }

  ShowText(Box::Output, QString::fromUtf8(UsageTextUtf8()));
  // Given before the window is shown, so the first activation lands here.
  FirstRoster()->setFocus(Qt::OtherFocusReason);
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

std::unique_ptr<MainWindow> MainWindow::Create() {
  RegisterResources();
  return std::unique_ptr<MainWindow>(new MainWindow());
}

QWidget* MainWindow::AttachPanel(WebPanelFactory& panels, const WebPanelSettings& settings) {
  auto* host = new QWidget(this, Qt::Window);
  host->resize(width(), layout::kWebPanelPlace.bottom() + 1);
  const QRect place = ToQRect(layout::kWebPanelPlace);
  QWidget* panel = panels.Create(settings, host, place);
  if (!panel) {
    delete host;
    return nullptr;
  }
  panel->setObjectName(QString::fromUtf8(layout::kWebPanelName));
  panel->setGeometry(place);
  return panel;
}

QPlainTextEdit* MainWindow::FirstRoster() const { return boxes_[IndexOf(Box::FirstRoster)].multi; }
QPlainTextEdit* MainWindow::SecondRoster() const {
  return boxes_[IndexOf(Box::SecondRoster)].multi;
}

// What the box shows, as the bytes it was given where it shows them unchanged.
std::string MainWindow::Text(Box box) const {
  const auto index = std::size_t(IndexOf(box));
  const EditBox& edit = boxes_.at(index);
  return kept_.at(index).Bytes(View(edit.line ? edit.line->text() : PlainText(edit.multi)));
}

void MainWindow::SetText(Box box, std::string_view gbk) {
  ShowText(box, ToQString(kept_.at(std::size_t(IndexOf(box))).Show(gbk)));
}

void MainWindow::ShowText(Box box, const QString& text) {
  const EditBox& edit = boxes_.at(std::size_t(IndexOf(box)));
  if (edit.line) {
    edit.line->setText(text);
    edit.line->setCursorPosition(0);
  } else {
    // Clears the undo history too, and leaves the caret and the view at the top.
    edit.multi->setPlainText(text);
    edit.multi->moveCursor(QTextCursor::Start);
    edit.multi->verticalScrollBar()->setValue(0);
  }
}

void MainWindow::Append(Box box, std::string_view gbk) {
  QPlainTextEdit* multi = boxes_.at(std::size_t(IndexOf(box))).multi;
  if (!multi) return;
  QTextDocument* document = multi->document();
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ToQString(kept_.at(std::size_t(IndexOf(box))).Append(gbk)));
  document->setUndoRedoEnabled(undo);
  multi->setTextCursor(cursor);
  multi->ensureCursorVisible();
}

void MainWindow::SetShown(Button button, bool shown) {
  QPushButton* widget = buttons_.at(std::size_t(IndexOf(button)));
  // A button that hides itself (one of a pair, clicked) must not pass the
  // focus on to whichever control follows it in creation order.
  if (!shown && widget == focusWidget()) FirstRoster()->setFocus(Qt::OtherFocusReason);
  widget->setVisible(shown);
}

void MainWindow::Close() { close(); }

void MainWindow::OnClick(Button button, std::function<void()> command) {
  connect(buttons_.at(std::size_t(IndexOf(button))), &QPushButton::clicked, this,
          std::move(command));
}

void MainWindow::ExtendContextMenu(Box box, std::function<void(QMenu&)> addEntries) {
  QPlainTextEdit* multi = boxes_.at(std::size_t(IndexOf(box))).multi;
  if (!multi) return;
  menuEntries_.at(std::size_t(IndexOf(box))) = std::move(addEntries);
  multi->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(multi, &QWidget::customContextMenuRequested, this, [this, box, multi](QPoint pos) {
    const std::unique_ptr<QMenu> menu = ContextMenu(box, pos);
    menu->exec(multi->viewport()->mapToGlobal(pos));
  });
}

std::unique_ptr<QMenu> MainWindow::ContextMenu(Box box, const QPoint& pos) const {
  QPlainTextEdit* multi = boxes_.at(std::size_t(IndexOf(box))).multi;
  if (!multi) return nullptr;
  std::unique_ptr<QMenu> menu(multi->createStandardContextMenu(pos));
  if (const auto& addEntries = menuEntries_.at(std::size_t(IndexOf(box)))) addEntries(*menu);
  return menu;
}

void MainWindow::ShowForTyping() {
  show();
  raise();
  activateWindow();
  FirstRoster()->setFocus(Qt::ActiveWindowFocusReason);
  FirstRoster()->moveCursor(QTextCursor::End);
  // Decoding the icon file (through an image plugin) would hold back the
  // window; the desktop picks the icon up when it comes.
  if (!testAttribute(Qt::WA_SetWindowIcon)) {
    AfterFirstFrame(this, [this] { setWindowIcon(WindowIcon()); });
  }
}

void MainWindow::MoveFocusInCycle(bool backward) {
  QWidget* current = focusWidget();
  QWidget* next = backward ? SecondRoster() : FirstRoster();
  if (current == FirstRoster()) next = SecondRoster();
  if (current == SecondRoster()) next = FirstRoster();
  next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (static_cast<QWidget*>(watched)->window() != this) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Tab:
      MoveFocusInCycle(key->modifiers() & Qt::ShiftModifier);
      return true;
    case Qt::Key_Backtab:
      MoveFocusInCycle(true);
      return true;
    case Qt::Key_Escape:
      close();
      return true;
    default:
      return false;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    closing_ = true;
    emit closing();
  }
  event->accept();
}

}  // namespace vormaline
