#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Accessibility.h"
#include "app/AppIcon.h"
#include "app/FooterLabel.h"
#include "app/FooterNotice.h"
#include "app/ValueBoxes.h"

namespace {

const QColor kLightGrey(192, 192, 192);

// The classic look's sans-serif first, then the fonts closest to it in width.
const QStringList kSansSerif = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                                "Arial",         "DejaVu Sans"};

// The font the window's text is drawn in: the first of kSansSerif installed, named alone, as Qt
// would draw the same font given them all but first sort every installed font for the families it
// skips and for fallbacks no character needs yet (docs/PERFORMANCE.md, "Fonts at start").
QStringList SansSerif() {
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : kSansSerif) {
    if (installed.contains(family, Qt::CaseInsensitive)) return {family};
  }
  return kSansSerif;
}

template <typename W, typename... Args>
W* Make(QWidget* parent, const char* name, QRect place, Args&&... args) {
  auto* w = new W(std::forward<Args>(args)..., parent);
  w->setObjectName(QLatin1String(name));
  w->setGeometry(place);
  return w;
}

QLabel* ValueLabel(QWidget* parent, const char* name, QRect place) {
  auto* label = Make<QLabel>(parent, name, place);
  label->setIndent(2);
  return label;
}

// A caption left of a value box is held clear of the box by this much
// (twips): its text is drawn a little closer (never smaller) where the font
// would run it into the box.
constexpr int kCaptionGap = 45;

// Draws `caption`'s text in at most `room` pixels, closing up its letters by
// as little as that takes, in steps of a twentieth of a pixel (at the size
// the layout is drawn for) and never by more than eight of them a letter.
// The room is the layout's; only a font wider than the one it was drawn for
// needs this, and the letters stay their size.
void FitCaption(QLabel* caption, int room) {
  QFont font = caption->font();
  const qreal most = -0.1 * font.pointSizeF();
  for (qreal spacing = 0; spacing >= most; spacing -= 0.05 * font.pointSizeF() / 8) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    if (QFontMetricsF(font).horizontalAdvance(caption->text()) <= room) break;
  }
  if (font.letterSpacing() != 0) caption->setFont(font);
}

// A control whose background is fixed light grey gets a fixed text colour too:
// the theme's own text colour is chosen for the theme's background, and a dark
// theme's near-white text on light grey cannot be read. Black gives 11.5:1 on
// the grey, and the greyed text of a disabled control still gives 4.6:1.
void PaintLightGrey(QWidget* w, QPalette::ColorRole background, QPalette::ColorRole text) {
  QPalette palette = w->palette();
  palette.setColor(background, kLightGrey);
  palette.setColor(QPalette::Active, text, Qt::black);
  palette.setColor(QPalette::Inactive, text, Qt::black);
  palette.setColor(QPalette::Disabled, text, QColor(77, 77, 77));
  w->setPalette(palette);
}

}  // namespace

QRect MainWindow::Twips(int left, int top, int width, int height, double scale) {
  auto px = [scale](int twips) { return static_cast<int>(std::lround(twips * scale / 15.0)); };
  return {px(left), px(top), px(width), px(height)};
}

double MainWindow::LayoutScale(double points, const QSize& available) {
  const double wanted = std::max(1.0, points / kDesignPoints);
  // The window's client area at scale 1, and room for a window manager's
  // title bar and borders, which are not known before the window is mapped.
  const QRect client = Twips(0, 0, 4740, 5580);
  constexpr int kFrame = 48;
  const double fits = std::min(static_cast<double>(available.width()) / client.width(),
                               static_cast<double>(available.height() - kFrame) / client.height());
  return std::max(1.0, std::min(wanted, fits));
}

MainWindow::MainWindow() : MainWindow(ControlsLater{}) {
  BuildControls();
}

MainWindow::MainWindow(ControlsLater) {
  InstallAccessibility();
  ScaleForDesktopFont();
  SetUpWindow();
}

void MainWindow::BuildControls() {
  // The first call that needs the fonts: the toolkit registers every installed font then.
  families_ = SansSerif();
  setFont(ScaledFont(8));
  // In the order the controls are created, which is also their stacking order.
  MakeButtons();
  MakeOutputFrame();
  MakeInputFrame();
  MakeOptionsFrame();
  MakeStatisticsFrame();
  MakeFooter();
  TieCaptionsToValues();
  KeepOwnPointers();
  ChainTabOrder();
  // Controls made under a window already on screen are shown with it.
  if (isVisible()) {
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) control->show();
  }
  txtInput->setFocus();
  ReadingOrder();
}

QRect MainWindow::Place(int left, int top, int width, int height) const {
  return Twips(left, top, width, height, scale_);
}

QFont MainWindow::ScaledFont(double points) const {
  QFont font(families_);
  font.setPointSizeF(points * scale_);
  return font;
}

void MainWindow::ScaleForDesktopFont() {
  // The desktop's text size is its general font's: the platform theme sets
  // the application's font from it.
  const QFont general = QApplication::font();
  double points = general.pointSizeF();
  if (points <= 0) points = general.pixelSize() * 72.0 / logicalDpiY();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    scale_ = LayoutScale(points, screen->availableGeometry().size());
  }
}

void MainWindow::SetUpWindow() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Tarnwick v1f"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  const QRect client = Place(4935, 2505, 4740, 5580);
  setFixedSize(client.size());
  move(client.topLeft());
}

void MainWindow::MakeButtons() {
  btnSaveOutput = Make<QPushButton>(this, "btnSaveOutput", Place(1620, 1065, 1200, 380),
                                    QStringLiteral("&Save Output"));
  btnLoadDict = Make<QPushButton>(this, "btnLoadDict", Place(75, 1065, 1440, 380),
                                  QStringLiteral("&Load Dictionary"));
  btnReset =
      Make<QPushButton>(this, "btnReset", Place(3840, 5130, 800, 365), QStringLiteral("&Reset"));
  btnStop =
      Make<QPushButton>(this, "btnStop", Place(2940, 5130, 800, 365), QStringLiteral("S&top"));
  btnFind = Make<QPushButton>(this, "btnFind", Place(2940, 4680, 1695, 390),
                              QStringLiteral("&Find Anagrams"));
  btnFind->setDefault(true);
  PaintLightGrey(btnFind, QPalette::Button, QPalette::ButtonText);
}

void MainWindow::MakeOutputFrame() {
  Frame2 = Make<QGroupBox>(this, "Frame2", Place(2940, 60, 1695, 4515),
                           QStringLiteral("Anagram Output"));
  txtOutput = Make<QPlainTextEdit>(Frame2, "txtOutput", Place(120, 240, 1455, 4155));
  txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtOutput->setTabChangesFocus(true);
  txtOutput->setAccessibleName(QStringLiteral("Found words"));
  PaintLightGrey(txtOutput, QPalette::Base, QPalette::Text);
}

void MainWindow::MakeInputFrame() {
  Frame1 =
      Make<QGroupBox>(this, "Frame1", Place(60, 60, 2775, 915), QStringLiteral("Anagram Input"));
  txtInput = Make<QLineEdit>(Frame1, "txtInput", Place(120, 240, 2535, 555));
  txtInput->setFont(ScaledFont(18));
  txtInput->setAccessibleName(QStringLiteral("Anagram Input"));
}

void MainWindow::MakeOptionsFrame() {
  Frame3 = Make<QGroupBox>(this, "Frame3", Place(60, 1500, 2775, 1245), QStringLiteral("Options"));
  chkText = Make<QCheckBox>(Frame3, "chkText", Place(120, 840, 1800, 300),
                            QStringLiteral("Anagram Output"));
  chkShort = Make<QCheckBox>(Frame3, "chkShort", Place(120, 540, 1800, 300),
                             QStringLiteral("Allow Shorter Words"));
  chkSpell = Make<QCheckBox>(Frame3, "chkSpell", Place(120, 240, 1800, 300),
                             QStringLiteral("Spell Check"));
}

void MainWindow::MakeStatisticsFrame() {
  Frame5 =
      Make<QGroupBox>(this, "Frame5", Place(60, 2760, 2775, 2450), QStringLiteral("Statistics"));
  lblWPS = ValueLabel(Frame5, "lblWPS", Place(1560, 2040, 1100, 260));
  lblRemaining = ValueLabel(Frame5, "lblRemaining", Place(1560, 1740, 1100, 260));
  lblElapsed = ValueLabel(Frame5, "lblElapsed", Place(1560, 1440, 1100, 260));
  lblComplete = ValueLabel(Frame5, "lblComplete", Place(1560, 1140, 1100, 260));
  lblFound = ValueLabel(Frame5, "lblFound", Place(1560, 840, 1100, 260));
  lblNumDictWords = ValueLabel(Frame5, "lblNumDictWords", Place(1560, 540, 1100, 260));
  lblPotential = ValueLabel(Frame5, "lblPotential", Place(1560, 240, 1095, 270));
  // Each boxed by a single line (a sunken panel's light lower and right
  // edges vanish on a light window, the style's own outline on a dark one),
  // drawn by the panel so that no side is lost at any scale.
  new ValueBoxes(Frame5, {lblPotential, lblNumDictWords, lblFound, lblComplete, lblElapsed,
                          lblRemaining, lblWPS});
  Label7 =
      Make<QLabel>(Frame5, "Label7", Place(120, 1470, 1215, 285), QStringLiteral("Time Elapsed:"));
  Label6 = Make<QLabel>(Frame5, "Label6", Place(120, 570, 1395, 285),
                        QStringLiteral("Dictionary Words:"));
  Label5 = Make<QLabel>(Frame5, "Label5", Place(120, 1770, 1455, 285),
                        QStringLiteral("Time Remaining:"));
  Label4 = Make<QLabel>(Frame5, "Label4", Place(120, 2070, 1455, 285),
                        QStringLiteral("Words Per Second:"));
  Label3 =
      Make<QLabel>(Frame5, "Label3", Place(120, 870, 1215, 285), QStringLiteral("Words Found:"));
  Label3->setAutoFillBackground(true);
  PaintLightGrey(Label3, QPalette::Window, QPalette::WindowText);
  Label2 = Make<QLabel>(Frame5, "Label2", Place(120, 270, 1215, 285),
                        QStringLiteral("Potential Words:"));
  Label1 =
      Make<QLabel>(Frame5, "Label1", Place(120, 1170, 1215, 285), QStringLiteral("% Complete:"));
}

void MainWindow::MakeFooter() {
  // Its words are the logic's.
  Label8 = Make<FooterLabel>(this, "Label8", Place(60, 5280, 2775, 195));
  Label8->setAlignment(Qt::AlignCenter);
  new FooterNotice(Label8);
}

void MainWindow::TieCaptionsToValues() {
  // Each caption names its value, for a screen reader, and keeps clear of it.
  const std::pair<QLabel*, QLabel*> captions[] = {
      {Label2, lblPotential}, {Label6, lblNumDictWords}, {Label3, lblFound}, {Label1, lblComplete},
      {Label7, lblElapsed},   {Label5, lblRemaining},    {Label4, lblWPS}};
  for (const auto& [caption, value] : captions) {
    caption->setBuddy(value);
    // Its own box, less the column a glyph's soft edge may reach into.
    FitCaption(caption, std::min(caption->width() - 1,
                                 value->x() - caption->x() - Place(0, 0, kCaptionGap, 0).width()));
  }
}

void MainWindow::KeepOwnPointers() {
  // These controls keep their own pointer while the window shows the busy
  // cursor; everything else shows the window's.
  for (QWidget* w : std::initializer_list<QWidget*>{btnFind, btnStop, btnReset, chkText, chkShort,
                                                    chkSpell, txtOutput, txtOutput->viewport()}) {
    w->setCursor(Qt::ArrowCursor);
  }
  txtInput->setCursor(Qt::IBeamCursor);
}

void MainWindow::ChainTabOrder() {
  // Left column top to bottom, then the right column.
  QWidget* const order[] = {txtInput, btnLoadDict, btnSaveOutput, chkSpell, chkShort,
                            chkText,  txtOutput,   btnFind,       btnStop,  btnReset};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  for (QWidget* w : order) w->installEventFilter(this);
  installEventFilter(this);
}

void MainWindow::ReadingOrder() {
  // Raising a child moves it to the end of its parent's children, the order
  // the accessibility tree lists them in. No two of them overlap, so how they
  // stack changes nothing on screen.
  for (QWidget* w : std::initializer_list<QWidget*>{
           Frame1,       btnLoadDict, btnSaveOutput,   Frame3,       Frame5,   Label8,  Frame2,
           btnFind,      btnStop,     btnReset,        chkSpell,     chkShort, chkText, Label2,
           lblPotential, Label6,      lblNumDictWords, Label3,       lblFound, Label1,  lblComplete,
           Label7,       lblElapsed,  Label5,          lblRemaining, Label4,   lblWPS}) {
    w->raise();
  }
}

QPoint MainWindow::KeepInside(const QRect& frame, const QRect& available) {
  QPoint place = frame.topLeft();
  place.rx() -= std::max(0, frame.right() - available.right());
  place.ry() -= std::max(0, frame.bottom() - available.bottom());
  place.rx() = std::max(place.x(), available.left());
  place.ry() = std::max(place.y(), available.top());
  return place;
}

QRect MainWindow::Frame() const {
  // The window's own: QWidget's copy of the frame is brought up to date only
  // when the window moves, and a window manager that frames a window where
  // it asked to be does not move it.
  if (const QWindow* window = windowHandle()) return window->frameGeometry();
  return frameGeometry();
}

void MainWindow::KeepOnScreen() {
  if (QScreen* screen = this->screen()) {
    const QRect frame = Frame();
    QRect available = screen->availableGeometry();
    // On a screen scaled by a fraction, the frame's edges in the window
    // manager's pixels round to ours either way: a pixel to spare keeps its
    // last one on the screen.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio)) available.adjust(0, 0, -1, -1);
    const QPoint place = KeepInside(frame, available);
    if (place != frame.topLeft()) move(place);
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || shown_) return;
  shown_ = true;
  KeepOnScreen();
  KeepFrameOnScreen(10);
}

void MainWindow::KeepFrameOnScreen(int tries) {
  // The window manager's frame is known once it has framed the window and
  // settled its place. Qt does not say when: as it reparents the window it
  // may report it for a moment at the frame's own corner, and where the
  // place does not change it reports no move at all; and the window manager
  // may place it once more after that. So for its first second the window is
  // looked at a few times and, once it has its frame, kept on screen.
  QTimer::singleShot(kFrameSettles, this, [this, tries] {
    if (Frame() != geometry()) KeepOnScreen();
    if (tries > 1) KeepFrameOnScreen(tries - 1);
  });
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (iconAsked_) return;
  iconAsked_ = true;
  // Drawing the icon at its eight sizes and handing them to the window system
  // (twice over, as a window is created) would delay the window's first
  // showing, so the icon waits until the window is on screen: the timer runs once this first
  // drawing has gone out. It becomes the application's icon, which the window takes as its own, as
  // do the dialogs and message boxes, so the window system receives it once.
  QTimer::singleShot(0, this, [] { QApplication::setWindowIcon(AppIcon()); });
}

QtWidgets MainWindow::Widgets() {
  QtWidgets w;
  w.window = this;
  w[Control::txtInput] = txtInput;
  w[Control::txtOutput] = txtOutput;
  w[Control::lblPotential] = lblPotential;
  w[Control::lblNumDictWords] = lblNumDictWords;
  w[Control::lblFound] = lblFound;
  w[Control::lblComplete] = lblComplete;
  w[Control::lblElapsed] = lblElapsed;
  w[Control::lblRemaining] = lblRemaining;
  w[Control::lblWPS] = lblWPS;
  w[Control::btnFind] = btnFind;
  w[Control::btnStop] = btnStop;
  w[Control::btnReset] = btnReset;
  w[Control::btnLoadDict] = btnLoadDict;
  w[Control::btnSaveOutput] = btnSaveOutput;
  w[Control::chkSpell] = chkSpell;
  w[Control::chkShort] = chkShort;
  w[Control::chkText] = chkText;
  w[Control::Label8] = Label8;
  return w;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Alt with a letter is an access key: an enabled control's has taken it
  // before it gets here. A disabled control's does nothing at all, rather
  // than type its letter over the word. AltGr is not Alt (nor is it on any
  // desktop whose AltGr is Ctrl+Alt), so the letters it types still arrive.
  const Qt::KeyboardModifiers held = key->modifiers();
  if ((held & Qt::AltModifier) && !(held & Qt::ControlModifier) &&
      (watched == txtInput || watched == txtOutput) && !key->text().isEmpty() &&
      key->text().front().isPrint()) {
    return true;
  }
  if ((held & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Find is the default button: Enter clicks it from anywhere in the window,
      // also from the output view, where it would otherwise start a new line.
      // A push button with the focus takes Enter itself, as in any dialog.
      auto* button = qobject_cast<QPushButton*>(watched);
      (button != nullptr ? button : btnFind)->click();
      return true;
    }
    case Qt::Key_Escape:
      btnReset->click();
      return true;
    default:
      return false;
  }
}
