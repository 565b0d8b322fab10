#include <gtest/gtest.h>
#include <sys/time.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "host/QtHost.h"
#include "search/frmMain.h"

namespace {

using C = Control;

// One QApplication for the whole run, made only when tests really run (listing
// them needs no display).
class QtEnvironment final : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "window_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

// The program as main builds it, shown on the (offscreen) screen.
struct App {
  explicit App(const QString& wordLists = QDir::homePath())
      : host(ShownThenBuilt(window).Widgets(), wordLists) {
    host.Sync();  // as main does, once frmMain has put the footer's first line
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // As main does: the window on screen first, its controls made after.
  static MainWindow& ShownThenBuilt(MainWindow& window) {
    window.show();
    window.BuildControls();
    return window;
  }
  MainWindow window{MainWindow::ControlsLater{}};
  QtHost host;
  frmMain form{host};

  void Type(const QString& text) {
    window.txtInput->clear();
    host.UserEdit(C::txtInput, "");
    TypeInto(window.txtInput, text);
  }
  // Types each character as a key press; QTest names keys for ASCII only.
  // A character outside the Basic Multilingual Plane is one key press too.
  static void TypeInto(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar ch = text[i];
      if (ch.unicode() < 0x80) {
        QTest::keyClick(w, ch.toLatin1());
      } else {
        const qsizetype n = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
      }
    }
  }
};

// Runs `check` inside the next modal dialog, as soon as it is up. `check`
// closes it; one left open fails the case and is cancelled, so the case goes on.
void InNextDialog(std::function<void(QWidget*)> check) {
  QTimer::singleShot(0, [check = std::move(check)] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // A message the dialog puts up meanwhile (a file it cannot find) is cancelled too.
    QTimer messages;
    messages.callOnTimeout([dialog] {
      auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (other == nullptr || other == dialog) return;
      ADD_FAILURE() << "a " << other->metaObject()->className() << " came up";
      other->reject();
    });
    messages.start(100);
    check(dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog is still open";
      if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    }
  });
}

// Gives `box` in `dialog` the keyboard, as a person's click there would.
// Offscreen, a window is made active some time after it is asked to be, and
// QWidget::isActiveWindow says yes for a modal dialog before then; a pop-up
// that closes meanwhile hands the focus back to the window still active, the
// main window, and the box's completer then stays quiet.
[[nodiscard]] bool GiveKeyboard(QWidget* dialog, QWidget* box) {
  dialog->activateWindow();
  const bool active = QTest::qWaitFor(
      [&] {
        return QGuiApplication::focusWindow() == dialog->windowHandle() &&
               QApplication::activeWindow() == dialog;
      },
      5000);
  box->setFocus();
  return active && box->hasFocus();
}

std::string Shown(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
  return "?";
}

// --- the window as it opens ----------------------------------------------------

// Every control with its parent, place and size in twips, what it shows and
// whether it is ticked, as the window opens.
struct Placed {
  const char* name;
  const char* parent;            // "" for the window itself
  int left, top, width, height;  // twips
  const char* shown;
  int checked;  // check boxes: 0 or 1; others -1
};
const Placed kLayout[] = {
    {"btnSaveOutput", "", 1620, 1065, 1200, 380, "&Save Output", -1},
    {"btnLoadDict", "", 75, 1065, 1440, 380, "&Load Dictionary", -1},
    {"btnReset", "", 3840, 5130, 800, 365, "&Reset", -1},
    {"btnStop", "", 2940, 5130, 800, 365, "S&top", -1},
    {"btnFind", "", 2940, 4680, 1695, 390, "&Find Anagrams", -1},
    {"Frame2", "", 2940, 60, 1695, 4515, "Anagram Output", -1},
    {"txtOutput", "Frame2", 120, 240, 1455, 4155, "", -1},
    {"Frame1", "", 60, 60, 2775, 915, "Anagram Input", -1},
    {"txtInput", "Frame1", 120, 240, 2535, 555, "", -1},
    {"Frame3", "", 60, 1500, 2775, 1245, "Options", -1},
    {"chkText", "Frame3", 120, 840, 1800, 300, "Anagram Output", 1},
    {"chkShort", "Frame3", 120, 540, 1800, 300, "Allow Shorter Words", 0},
    {"chkSpell", "Frame3", 120, 240, 1800, 300, "Spell Check", 0},
    {"Frame5", "", 60, 2760, 2775, 2450, "Statistics", -1},
    {"lblWPS", "Frame5", 1560, 2040, 1100, 260, "0", -1},
    {"lblRemaining", "Frame5", 1560, 1740, 1100, 260, "0:00:00", -1},
    {"lblElapsed", "Frame5", 1560, 1440, 1100, 260, "0:00:00", -1},
    {"lblComplete", "Frame5", 1560, 1140, 1100, 260, "0%", -1},
    {"lblFound", "Frame5", 1560, 840, 1100, 260, "0", -1},
    {"lblNumDictWords", "Frame5", 1560, 540, 1100, 260, "0", -1},
    {"lblPotential", "Frame5", 1560, 240, 1095, 270, "0", -1},
    {"Label7", "Frame5", 120, 1470, 1215, 285, "Time Elapsed:", -1},
    {"Label6", "Frame5", 120, 570, 1395, 285, "Dictionary Words:", -1},
    {"Label5", "Frame5", 120, 1770, 1455, 285, "Time Remaining:", -1},
    {"Label4", "Frame5", 120, 2070, 1455, 285, "Words Per Second:", -1},
    {"Label3", "Frame5", 120, 870, 1215, 285, "Words Found:", -1},
    {"Label2", "Frame5", 120, 270, 1215, 285, "Potential Words:", -1},
    {"Label1", "Frame5", 120, 1170, 1215, 285, "% Complete:", -1},
};

TEST(Window, ControlsStandWhereTheLayoutPutsThem) {
  App app;
  auto px = [](int twips) { return qRound(twips / 15.0); };
  for (const Placed& r : kLayout) {
    SCOPED_TRACE(r.name);
    auto* w = app.window.findChild<QWidget*>(QLatin1String(r.name));
    ASSERT_NE(w, nullptr);
    QWidget* parent = w->parentWidget();
    EXPECT_EQ(parent == &app.window ? std::string() : parent->objectName().toStdString(), r.parent);
    EXPECT_EQ(w->geometry(), QRect(px(r.left), px(r.top), px(r.width), px(r.height)));
    EXPECT_EQ(Shown(w), r.shown);
    if (r.checked >= 0) {
      EXPECT_EQ(qobject_cast<QCheckBox*>(w)->isChecked(), r.checked == 1);
    }
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isVisible());
  }
  // The footer: placed and centred; its text is the program's own.
  EXPECT_EQ(app.window.Label8->geometry(), QRect(px(60), px(5280), px(2775), px(195)));
  EXPECT_TRUE(app.window.Label8->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(app.window.Label8->text().isEmpty());
}

TEST(Window, FrameTitleAndSettings) {
  App app;
  MainWindow& w = app.window;
  EXPECT_EQ(w.windowTitle().toStdString(), "Tarnwick v1f");
  EXPECT_EQ(w.size(), QSize(316, 372));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // not resizable
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);

  EXPECT_EQ(w.txtInput->font().pointSize(), 18);
  // "MS Sans Serif" where it is installed, else the nearest in width that is:
  // the font Qt draws with given the whole list, asked for by its name alone.
  const QFont classic(QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                  "Arimo", "Arial", "DejaVu Sans"});
  EXPECT_EQ(QFontInfo(w.txtInput->font()).family(), QFontInfo(classic).family());
  EXPECT_EQ(w.txtInput->font().families(), QStringList{QFontInfo(classic).family()});
  EXPECT_EQ(w.txtOutput->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w.txtOutput->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  const QColor grey(192, 192, 192);
  EXPECT_EQ(w.btnFind->palette().color(QPalette::Button), grey);
  EXPECT_EQ(w.txtOutput->palette().color(QPalette::Base), grey);
  EXPECT_EQ(w.Label3->palette().color(QPalette::Window), grey);
  EXPECT_TRUE(w.Label3->autoFillBackground());
  // Each value is boxed by a single line in the text's colour, on all four
  // sides; a caption is not.
  const QImage panel = w.Frame5->grab().toImage();
  const QRgb ink = w.lblFound->palette().color(QPalette::WindowText).rgb();
  auto sides = [&](const QRect& r) {
    const QPoint c = r.center();
    return std::vector<QRgb>{panel.pixel(c.x(), r.top()), panel.pixel(r.right(), c.y()),
                             panel.pixel(c.x(), r.bottom()), panel.pixel(r.left(), c.y())};
  };
  for (QLabel* value : {w.lblWPS, w.lblRemaining, w.lblElapsed, w.lblComplete, w.lblFound,
                        w.lblNumDictWords, w.lblPotential}) {
    SCOPED_TRACE(value->objectName().toStdString());
    EXPECT_EQ(sides(value->geometry()), std::vector<QRgb>(4, ink));
  }
  EXPECT_NE(sides(w.Label1->geometry()), std::vector<QRgb>(4, ink));
}

// How much the layout grows with the desktop's general font: not at all at
// the toolkit's own 9 points or less, in proportion above, and never past
// what the screen holds with a window manager's frame.
TEST(Window, LayoutScaleFollowsTheGeneralFont) {
  struct Row {
    const char* name;
    double points;
    QSize available;
    double scale;
  };
  const QSize big(1920, 1080);
  const Row rows[] = {
      {"the toolkit's own size: as drawn", 9, big, 1},
      {"smaller: as drawn, never smaller", 7, big, 1},
      {"12 points", 12, big, 12.0 / 9},
      {"14 points", 14, big, 14.0 / 9},
      {"16 points", 16, big, 16.0 / 9},
      {"16 points on 1366x768", 16, {1366, 768}, 16.0 / 9},
      {"20 points on 1366x768: as large as fits", 20, {1366, 768}, (768.0 - 48) / 372},
      {"a screen smaller than the window: as drawn", 14, {300, 300}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(MainWindow::LayoutScale(r.points, r.available), r.scale, 1e-9);
  }
}

// Under a larger general font the whole window grows by the same ratio:
// places, sizes and every font, the input box's too; each caption's text
// stays clear of its value box, and the window stays on the screen. At the
// toolkit's own size it is as it always was.
TEST(Window, GrowsWithTheDesktopsTextSize) {
  const QFont before = QApplication::font();
  for (const double points : {9.0, 12.0, 14.0, 16.0}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), static_cast<int>(points)));
    App app;
    MainWindow& w = app.window;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const double s = MainWindow::LayoutScale(points, screen);
    EXPECT_DOUBLE_EQ(w.Scale(), s);
    if (points == 9) {
      EXPECT_EQ(w.size(), QSize(316, 372));
    }
    EXPECT_EQ(w.size(), MainWindow::Twips(0, 0, 4740, 5580, s).size());
    EXPECT_LE(w.height(), screen.height());
    for (const Placed& r : kLayout) {
      SCOPED_TRACE(r.name);
      auto* c = w.findChild<QWidget*>(QLatin1String(r.name));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->geometry(), MainWindow::Twips(r.left, r.top, r.width, r.height, s));
      EXPECT_DOUBLE_EQ(c->font().pointSizeF(), (c == w.txtInput ? 18 : 8) * s);
    }
    for (QLabel* caption : {w.Label1, w.Label2, w.Label3, w.Label4, w.Label5, w.Label6, w.Label7}) {
      SCOPED_TRACE(caption->text().toStdString());
      const auto* value = qobject_cast<QLabel*>(caption->buddy());
      ASSERT_NE(value, nullptr);
      const qreal text = QFontMetricsF(caption->font()).horizontalAdvance(caption->text());
      EXPECT_LE(text, caption->width());
      // At least 2 pixels of window between the text and the box's edge.
      EXPECT_LE(caption->x() + text, value->x() - 2);
    }
  }
  QApplication::setFont(before);
}

// What a screen reader reads: the window as a frame named with its title, its
// parts in the order they stand (the left column, then the right), each
// statistics value named with the value alone and labelled by its caption
// (read beside it, the caption is not heard twice), and the footer as a
// status line.
TEST(Window, ScreenReaderReadsTheWindowInItsOrder) {
  App app;
  MainWindow& w = app.window;
  app.Type("abc");
  QTest::keyClick(w.txtInput, Qt::Key_Return);
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Tarnwick v1f");

  auto names = [](QAccessibleInterface* parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent->childCount(); ++i) {
      out.push_back(parent->child(i)->text(QAccessible::Name).toStdString());
    }
    return out;
  };
  const std::vector<std::string> top = {
      "Anagram Input",    "Load Dictionary", "Save Output",   "Options", "Statistics",
      "6 words found in", "Anagram Output",  "Find Anagrams", "Stop",    "Reset"};
  std::vector<std::string> seen = names(window);
  ASSERT_EQ(seen.size(), top.size());
  seen[5] = seen[5].substr(0, std::string("6 words found in").size());
  EXPECT_EQ(seen, top);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(w.Label8)->role(), QAccessible::StatusBar);
  EXPECT_EQ(names(QAccessible::queryAccessibleInterface(w.Frame3)),
            (std::vector<std::string>{"Spell Check", "Allow Shorter Words", "Anagram Output"}));

  EXPECT_EQ(names(QAccessible::queryAccessibleInterface(w.Frame5)),
            (std::vector<std::string>{"Potential Words:", "6", "Dictionary Words:", "0",
                                      "Words Found:", "6", "% Complete:", "100%",
                                      "Time Elapsed:", "0:00:00", "Time Remaining:", "0:00:00",
                                      "Words Per Second:", "0"}));
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(w.lblFound);
  ASSERT_NE(found->textInterface(), nullptr);
  EXPECT_EQ(found->textInterface()->text(0, found->textInterface()->characterCount()), "6");
  const auto labels = found->relations(QAccessible::Label);
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(labels.front().first->object(), w.Label3);
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop theme: near-white text on dark grey, as dark colour schemes give.
QPalette DarkPalette() {
  QPalette p(QColor(0x42, 0x42, 0x45));
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      p.setColor(group, role, Qt::white);
    }
    p.setColor(group, QPalette::Base, QColor(0x30, 0x2f, 0x2e));
    p.setColor(group, QPalette::Button, QColor(0x42, 0x42, 0x45));
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
  }
  return p;
}

// The controls whose background is fixed light grey have text that can be read
// on it under any theme, greyed text included; the rest follow the theme.
TEST(Window, FixedGreyBackgroundsKeepTheirTextReadable) {
  struct Row {
    const char* name;
    QPalette palette;
  };
  const Row rows[] = {{"light theme", QApplication::style()->standardPalette()},
                      {"dark theme", DarkPalette()}};
  const QPalette before = QApplication::palette();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QApplication::setPalette(r.palette);
    App app;
    MainWindow& w = app.window;
    struct Pair {
      QWidget* widget;
      QPalette::ColorRole background, text;
    };
    for (const Pair& p : {Pair{w.btnFind, QPalette::Button, QPalette::ButtonText},
                          Pair{w.txtOutput, QPalette::Base, QPalette::Text},
                          Pair{w.Label3, QPalette::Window, QPalette::WindowText}}) {
      SCOPED_TRACE(p.widget->objectName().toStdString());
      const QPalette& palette = p.widget->palette();
      EXPECT_EQ(palette.color(p.background), QColor(192, 192, 192));
      for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        SCOPED_TRACE(group);
        EXPECT_GE(Contrast(palette.color(group, p.background), palette.color(group, p.text)), 4.5);
      }
    }
    // Everything without a fixed colour keeps the theme's.
    EXPECT_EQ(w.lblFound->palette().color(QPalette::WindowText),
              r.palette.color(QPalette::WindowText));
    EXPECT_EQ(w.txtInput->palette().color(QPalette::Base), r.palette.color(QPalette::Base));
    EXPECT_EQ(w.btnStop->palette().color(QPalette::ButtonText),
              r.palette.color(QPalette::ButtonText));
  }
  QApplication::setPalette(before);
}

// The window opens where the layout puts it when it fits on the screen, and is
// otherwise moved in just far enough; where it cannot fit, its top-left corner
// is kept on the screen.
TEST(Window, KeptInsideTheScreensAvailableArea) {
  struct Row {
    const char* name;
    QRect frame, available;
    QPoint expected;
  };
  const QRect screen(0, 0, 1024, 768);
  const Row rows[] = {
      {"fits: stays", {329, 167, 318, 393}, screen, {329, 167}},
      {"fits exactly at the corner", {706, 375, 318, 393}, screen, {706, 375}},
      {"1920x1080 at 200%: moved up", {329, 167, 318, 393}, {0, 0, 960, 540}, {329, 147}},
      {"past the right and bottom", {900, 700, 318, 393}, screen, {706, 375}},
      {"panel at the top: moved down", {329, 10, 318, 393}, {0, 30, 1024, 738}, {329, 30}},
      {"panel at the left: moved right", {-20, 167, 318, 393}, {48, 0, 976, 768}, {48, 167}},
      {"second screen to the right", {329, 167, 318, 393}, {1024, 0, 800, 600}, {1024, 167}},
      {"screen too small: top-left on screen", {329, 167, 318, 393}, {0, 0, 300, 300}, {0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(MainWindow::KeepInside(r.frame, r.available), r.expected);
  }
}

TEST(Window, IconIsTheProgramsPictureAtEverySize) {
  // As in a program just started: no icon until the window has been drawn.
  QApplication::setWindowIcon(QIcon());
  App app;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app.window.windowIcon().isNull(); }));
  // The dialogs and message boxes carry the same icon.
  EXPECT_EQ(QApplication::windowIcon().cacheKey(), app.window.windowIcon().cacheKey());
  const QIcon icon = app.window.windowIcon();
  EXPECT_EQ(icon.availableSizes().size(), 8);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // Drawn, not blank: the rounded corners are see-through, the middle is painted.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
}

// Each new line of the footer reaches a screen reader as a notification in
// the status line, named with the line and shown (what a screen reader speaks
// wherever the keyboard is); the line the window starts with is no news.
// That each line is spoken once, by a real screen reader, the desktop tests
// hear.
TEST(Window, EachNewFooterLineIsANoticeInTheStatusLine) {
  App app;
  MainWindow& w = app.window;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QAccessibleInterface* footer = QAccessible::queryAccessibleInterface(w.Label8);
  ASSERT_EQ(footer->childCount(), 1);
  QAccessibleInterface* notice = footer->child(0);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->role(), QAccessible::Notification);
  EXPECT_EQ(notice->parent()->object(), w.Label8);
  EXPECT_EQ(footer->indexOfChild(notice), 0);
  EXPECT_TRUE(notice->state().invisible);

  struct Step {
    const char* name;
    std::function<void()> act;
    const char* line;  // how the line begins
  };
  const Step steps[] = {
      {"a search",
       [&] {
         app.Type("abc");
         QTest::keyClick(w.txtInput, Qt::Key_Return);
       },
       "6 words found in "},
      {"Spell Check ticked", [&] { w.chkSpell->click(); }, "Spell Check needs a word list: Alt+L"},
      {"an eleventh letter",
       [&] {
         app.Type("abcdefghij");
         QTest::keyClick(w.txtInput, Qt::Key_K);
         QTest::qWait(50);
       },
       "At most 10 letters"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_FALSE(notice->state().invisible);
    EXPECT_EQ(notice->text(QAccessible::Name).toStdString().substr(0, std::strlen(s.line)), s.line);
    EXPECT_EQ(notice->text(QAccessible::Name), w.Label8->text());
  }
  EXPECT_EQ(notice->rect(), QRect(w.Label8->mapToGlobal(QPoint(0, 0)), w.Label8->size()));
}

TEST(Window, ReadableByScreenReaderAndKeyboard) {
  App app;
  MainWindow& w = app.window;
  EXPECT_EQ(w.txtInput->accessibleName().toStdString(), "Anagram Input");
  // Heard apart from the check box "Anagram Output" beside it.
  EXPECT_EQ(w.txtOutput->accessibleName().toStdString(), "Found words");

  // Focus starts in the input box; Tab runs down the left column, then the right.
  EXPECT_EQ(w.focusWidget(), w.txtInput);
  const QWidget* expected[] = {w.btnLoadDict, w.btnSaveOutput, w.chkSpell, w.chkShort, w.chkText,
                               w.txtOutput,   w.btnFind,       w.btnStop,  w.btnReset, w.txtInput};
  for (const QWidget* next : expected) {
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), next)
        << "after Tab, focus is on " << w.focusWidget()->objectName().toStdString();
  }
}

// --- keys ---------------------------------------------------------------------

TEST(Window, EnterRunsFindFromAnywhere) {
  for (const char* focus : {"txtInput", "chkShort", "txtOutput"}) {
    SCOPED_TRACE(focus);
    App app;
    app.Type("abc");
    auto* target = app.window.findChild<QWidget*>(QLatin1String(focus));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(app.window.lblFound->text().toStdString(), "6");
    EXPECT_EQ(app.window.lblComplete->text().toStdString(), "100%");
    // The output view took no line break of its own.
    EXPECT_EQ(app.window.txtOutput->toPlainText().toStdString(), "abc\nacb\nbac\nbca\ncab\ncba");
  }
}

TEST(Window, EnterOnAFocusedButtonClicksThatButton) {
  App app;
  app.Type("abc");
  app.window.btnReset->setFocus();
  QTest::keyClick(app.window.btnReset, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(app.window.lblFound->text().toStdString(), "0");
  EXPECT_EQ(app.window.txtOutput->toPlainText().toStdString(), "");
}

TEST(Window, EscResetsAndTheWindowStays) {
  for (const char* from : {"txtInput", "txtOutput", "chkText"}) {
    SCOPED_TRACE(from);
    App app;
    app.Type("abc");
    QTest::keyClick(app.window.txtInput, Qt::Key_Return);
    ASSERT_EQ(app.window.lblFound->text().toStdString(), "6");

    QTest::keyClick(app.window.findChild<QWidget*>(QLatin1String(from)), Qt::Key_Escape);
    EXPECT_EQ(app.window.txtOutput->toPlainText().toStdString(), "");
    EXPECT_EQ(app.window.lblFound->text().toStdString(), "0");
    EXPECT_EQ(app.window.lblComplete->text().toStdString(), "0%");
    EXPECT_EQ(app.window.lblPotential->text().toStdString(), "6");  // survives a reset
    EXPECT_TRUE(app.window.isVisible());
    EXPECT_FALSE(app.form.blnRunning);
  }
}

TEST(Window, AccessKeysClickTheirButtons) {
  App app;
  app.Type("ab");
  QTest::keyClick(&app.window, Qt::Key_F, Qt::AltModifier);
  // The access key animates the click, which lands a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.window.lblFound->text() == "2"; }));
  QTest::keyClick(&app.window, Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.window.lblFound->text() == "0"; }));
}

// Alt with a letter is an access key and nothing else. During a search, Load
// Dictionary and Save Output are disabled: their keys do nothing at all, and
// neither does Alt+F (Find is running) or a letter no control has; the word
// in the input box, selected as after Tab, stays. AltGr's letters (Ctrl+Alt's
// on a desktop that sends AltGr so) are letters.
TEST(Window, AltWithALetterNeverTypesIntoTheInputBox) {
  App app;
  MainWindow& w = app.window;
  app.Type("abcdefghij");
  QTest::mouseClick(w.chkShort, Qt::LeftButton);
  struct Row {
    const char* name;
    Qt::Key key;
    bool enabled;  // the control whose key it is, during the search
  };
  const Row rows[] = {{"Alt+L", Qt::Key_L, false},
                      {"Alt+S", Qt::Key_S, false},
                      {"Alt+F", Qt::Key_F, true},
                      {"Alt+Q, no control's", Qt::Key_Q, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool served = false, enabled = false;
    QWidget* dialog = nullptr;
    QTimer::singleShot(0, [&] {
      served = true;
      w.txtInput->setFocus();
      w.txtInput->selectAll();
      enabled = r.key == Qt::Key_L   ? w.btnLoadDict->isEnabled()
                : r.key == Qt::Key_S ? w.btnSaveOutput->isEnabled()
                                     : r.enabled;
      QTest::keyClick(w.txtInput, r.key, Qt::AltModifier);
      QTest::qWait(150);  // an access key's click lands a moment later
      dialog = QApplication::activeModalWidget();
      if (dialog != nullptr) dialog->close();
      QTest::mouseClick(w.btnStop, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnFind, Qt::LeftButton);
    ASSERT_TRUE(served);
    EXPECT_EQ(enabled, r.enabled);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(w.txtInput->text().toStdString(), "abcdefghij");
    EXPECT_EQ(w.lblPotential->text().toStdString(), "9864100");
  }

  struct Typed {
    const char* name;
    Qt::KeyboardModifiers held;
    QString text;
    const char* kept;  // UTF-8
  };
  const Typed typed[] = {
      {"Alt+Q idle", Qt::AltModifier, "q", "ab"},
      {"AltGr", Qt::GroupSwitchModifier, QString::fromUtf8("\u0105"), "ab\u0105"},
      {"AltGr as Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier, "@", "ab@"},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.name);
    app.Type("ab");
    QTest::sendKeyEvent(QTest::Click, w.txtInput, Qt::Key_unknown, t.text, t.held);
    EXPECT_EQ(w.txtInput->text().toUtf8().toStdString(), t.kept);
  }
}

// --- the input box and the output view -----------------------------------------

TEST(Window, InputBoxTakesTenCharactersOfAnyAlphabet) {
  App app;
  QLineEdit* input = app.window.txtInput;
  struct Row {
    const char* name;
    QString typed;
    QString pasted;
    std::string kept;  // UTF-8
  };
  const Row rows[] = {
      {"eleventh typed character refused", "abcdefghijk", "", "abcdefghij"},
      {"paste stops at ten", "abc", "defghijklmnop", "abcdefghij"},
      {"accented letters taken", QString::fromUtf8("a\u00f1o"), "", "a\u00f1o"},
      {"cyrillic, greek and the euro sign taken",
       QString::fromUtf8("\u043c\u0438\u0440\u03b1\u20ac"), "", "\u043c\u0438\u0440\u03b1\u20ac"},
      {"ten cyrillic letters, the eleventh refused",
       QString::fromUtf8("\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439\u043a"), "",
       "\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439"},
      // Each two UTF-16 units, one character.
      {"ten letters past the basic plane", "",
       QString::fromUcs4(U"\U0001D41A\U0001D41B\U0001D41C\U0001D41D\U0001D41E\U0001D41F\U0001D420"
                         U"\U0001D421\U0001D422\U0001D423\U0001D424"),
       "\U0001D41A\U0001D41B\U0001D41C\U0001D41D\U0001D41E\U0001D41F\U0001D420\U0001D421\U0001D422"
       "\U0001D423"},
      // A letter typed as a base and a combining mark is one letter, composed.
      {"combining mark joins the letter before it", QString::fromUtf8("abcdefghie\u0301"), "",
       "abcdefghi\u00e9"},
      {"decomposed paste composed", "", QString::fromUtf8("n\u0303o"), "\u00f1o"},
      {"control characters refused", "", QString::fromUtf8("a\tb"), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    app.Type(r.typed);
    if (!r.pasted.isEmpty()) {
      QApplication::clipboard()->setText(r.pasted);
      input->end(false);
      input->paste();
    }
    EXPECT_EQ(input->text().toUtf8().toStdString(), r.kept);
    EXPECT_EQ(app.host.Text(C::txtInput), r.kept);
  }
  app.Type("abcdefghijk");
  EXPECT_EQ(app.window.lblPotential->text().toStdString(), "3628800");
  // Letters, not bytes or UTF-16 units, make the count.
  app.Type(QString::fromUtf8("a\u00f1o"));
  EXPECT_EQ(app.window.lblPotential->text().toStdString(), "6");
}

TEST(Window, OutputViewHoldsTenThousandCharacters) {
  App app;
  QPlainTextEdit* view = app.window.txtOutput;
  // 9,990 characters set by the program, line breaks counting two.
  std::string start;
  while (start.size() < 9990) start += "abcdefgh\r\n";
  app.host.SetText(C::txtOutput, start);
  app.host.Sync();
  ASSERT_EQ(app.host.Text(C::txtOutput).size(), 9990u);

  view->moveCursor(QTextCursor::End);
  QTest::keyClicks(view, "0123456789xyz");  // three too many
  EXPECT_EQ(app.host.Text(C::txtOutput), start + "0123456789");
  EXPECT_TRUE(view->toPlainText().endsWith("abcdefgh\n0123456789"));

  // A paste in the middle keeps what fits and leaves the rest of the text alone.
  app.host.SetText(C::txtOutput, start);
  app.host.Sync();
  QApplication::clipboard()->setText("PQRSTUVWXYZ");
  view->moveCursor(QTextCursor::Start);
  view->paste();
  EXPECT_EQ(app.host.Text(C::txtOutput), "PQRSTUVWXY" + start);

  // Characters, not bytes or UTF-16 units: three letters of two bytes and one
  // outside the Basic Multilingual Plane go into the last four places whole.
  app.host.SetText(C::txtOutput, start + "012345");
  app.host.Sync();
  QApplication::clipboard()->setText(QString::fromUtf8("\u0436\u0436\u0436\U0001F600\u0436"));
  view->moveCursor(QTextCursor::End);
  view->paste();
  EXPECT_EQ(app.host.Text(C::txtOutput), start + "012345\u0436\u0436\u0436\U0001F600");

  // What is typed into the view is what the logic sees, with CR LF line breaks.
  app.host.SetText(C::txtOutput, "");
  app.host.Sync();
  QTest::keyClicks(view, "ab");
  QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(view, "cd");
  EXPECT_EQ(app.host.Text(C::txtOutput), "ab\r\ncd");
}

TEST(Window, OutputViewKeepsNoBreakSpaces) {
  // The input box takes a no-break space, so found words can hold it; the
  // view must keep it as it is, not turn it into a plain space.
  App app;
  const std::string words = "a\u00a0b\r\n\u00a0ab";
  app.host.SetText(C::txtOutput, words);
  app.host.Sync();
  app.window.txtOutput->moveCursor(QTextCursor::End);
  QTest::keyClicks(app.window.txtOutput, "x");
  EXPECT_EQ(app.host.Text(C::txtOutput), words + "x");
}

TEST(Window, ShorterWordsTickedShowsTheNewCountAtOnce) {
  App app;
  app.Type("abcd");
  EXPECT_EQ(app.window.lblPotential->text().toStdString(), "24");
  QTest::mouseClick(app.window.chkShort, Qt::LeftButton);
  EXPECT_EQ(app.window.lblPotential->text().toStdString(), "64");
  QTest::keyClick(app.window.txtInput, Qt::Key_Backspace);
  EXPECT_EQ(app.window.lblPotential->text().toStdString(), "15");
}

TEST(Window, MirrorShowsWhenTheProgramGoesIdle) {
  App app;
  app.host.SetText(C::lblWPS, "123");
  app.host.SetEnabled(C::btnSaveOutput, false);
  EXPECT_EQ(app.window.lblWPS->text().toStdString(), "0");  // not before the event loop runs
  QEventLoop idle;
  QTimer::singleShot(20, &idle, &QEventLoop::quit);
  idle.exec();
  EXPECT_EQ(app.window.lblWPS->text().toStdString(), "123");
  EXPECT_FALSE(app.window.btnSaveOutput->isEnabled());
}

TEST(Window, StatsTimerTicksWhileTheLogicHasItOn) {
  App app;
  // As if a search had started an hour ago and reported 7200 of 14400 words.
  app.form.lngStart = static_cast<std::int32_t>(std::lround(app.host.Clock())) - 3600;
  app.form.lngAttempts = 7200;
  app.form.lngTotal = 14400;
  app.host.SetEnabled(C::tmrStats, true);
  app.host.Sync();
  ASSERT_TRUE(app.host.StatsTimer().isActive());

  EXPECT_TRUE(QTest::qWaitFor([&] { return app.form.lngNow != 0; }, 5000));
  EXPECT_GE(app.form.lngElapsed, 3600);
  EXPECT_EQ(app.window.lblWPS->text().toStdString(), std::to_string(7200 / app.form.lngElapsed));
  EXPECT_TRUE(app.window.lblElapsed->text().startsWith("1:00:0"));

  app.host.SetEnabled(C::tmrStats, false);
  app.host.Sync();
  EXPECT_FALSE(app.host.StatsTimer().isActive());
}

// --- a long search -------------------------------------------------------------

TEST(Window, LongSearchLocksControlsAndStopKeepsTheWordsSoFar) {
  App app;
  MainWindow& w = app.window;
  app.Type("abcdefghij");
  QTest::mouseClick(w.chkShort, Qt::LeftButton);
  ASSERT_EQ(w.lblPotential->text().toStdString(), "9864100");

  struct Seen {
    bool find, stop, reset, text, input, load, save, spell, shorter, timer;
    int timerInterval;
    Qt::CursorShape window, button, check, view, inputBox;
    bool labelOwnCursor;
  } seen{};
  bool served = false;
  QTimer::singleShot(0, [&] {
    served = true;
    // Passing over the view's lines must not give it the text pointer back.
    QTest::mouseMove(w.txtOutput->viewport(), QPoint(20, 5));
    QTest::mouseMove(w.txtOutput->viewport(), QPoint(20, 60));
    seen = {w.btnFind->isEnabled(),
            w.btnStop->isEnabled(),
            w.btnReset->isEnabled(),
            w.chkText->isEnabled(),
            w.txtInput->isEnabled(),
            w.btnLoadDict->isEnabled(),
            w.btnSaveOutput->isEnabled(),
            w.chkSpell->isEnabled(),
            w.chkShort->isEnabled(),
            app.host.StatsTimer().isActive(),
            app.host.StatsTimer().interval(),
            w.cursor().shape(),
            w.btnStop->cursor().shape(),
            w.chkShort->cursor().shape(),
            w.txtOutput->viewport()->cursor().shape(),
            w.txtInput->cursor().shape(),
            w.lblFound->testAttribute(Qt::WA_SetCursor)};
    QTest::mouseClick(w.btnStop, Qt::LeftButton);
  });
  QTest::mouseClick(w.btnFind, Qt::LeftButton);  // returns when the search ends

  ASSERT_TRUE(served);
  EXPECT_TRUE(seen.find && seen.stop && seen.reset && seen.text && seen.input);
  EXPECT_FALSE(seen.load || seen.save || seen.spell || seen.shorter);
  EXPECT_TRUE(seen.timer);
  EXPECT_EQ(seen.timerInterval, 1000);
  EXPECT_EQ(seen.window, Qt::WaitCursor);
  EXPECT_EQ(seen.button, Qt::ArrowCursor);
  EXPECT_EQ(seen.check, Qt::ArrowCursor);
  EXPECT_EQ(seen.view, Qt::ArrowCursor);
  EXPECT_EQ(seen.inputBox, Qt::IBeamCursor);
  EXPECT_FALSE(seen.labelOwnCursor);

  // Stopped at the first round of events, a frame after the click: the view
  // shows the words found so far, and the panel its last refresh, which comes
  // at a multiple of ten words, never after the Stop.
  EXPECT_FALSE(app.form.blnRunning);
  const std::int32_t found = app.form.lngFound;
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 9864100);
  std::string words;
  for (std::int32_t i = 1; i <= found && words.size() < 10000; ++i) {
    words += app.form.strParts(i);
    words += '\n';
  }
  const std::string view = w.txtOutput->toPlainText().toStdString();
  EXPECT_EQ(view.substr(0, 10), "a\nab\nabc\na");
  EXPECT_EQ(words.substr(0, view.size()), view);
  // What the search wrote is not the user's edit to undo.
  EXPECT_FALSE(w.txtOutput->document()->isUndoAvailable());
  const std::int32_t shown = std::stoi(w.lblFound->text().toStdString());
  EXPECT_EQ(shown % 10, 0);
  EXPECT_LE(shown, found);
  EXPECT_EQ(w.lblComplete->text().toStdString(),
            std::to_string(std::int64_t{app.form.lngAttempts} * 100 / 9864100) + "%");
  for (QWidget* c : std::initializer_list<QWidget*>{w.btnFind, w.btnLoadDict, w.btnSaveOutput,
                                                    w.chkSpell, w.chkShort}) {
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  }
  EXPECT_FALSE(app.host.StatsTimer().isActive());
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);  // back to the default pointer
}

// --- dialogs and messages -------------------------------------------------------

class Dialogs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    savedHome_ = qgetenv("HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home_.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    qputenv("HOME", savedHome_);
    if (!savedConfig_.isEmpty()) qputenv("XDG_CONFIG_HOME", savedConfig_);
  }
  QString Home() const { return QDir(home_.path()).canonicalPath(); }

  // Opens the dialog, records how it looks, and cancels or picks `choose`.
  struct Seen {
    std::string title;
    QStringList filters;
    QString folder;
    std::string nameBox;  // what the file-name box holds as the dialog opens
    std::string result;
  };
  static Seen Run(App& app, bool save, const QString& choose = {}) {
    Seen seen;
    InNextDialog([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      seen.title = dialog->windowTitle().toStdString();
      seen.filters = dialog->nameFilters();
      seen.folder = QDir(dialog->directory()).canonicalPath();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) {
        seen.nameBox = name->text().toStdString();
      } else {
        seen.nameBox = "(no file-name box)";
      }
      if (choose.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(choose);
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    seen.result = save ? app.host.SaveDialog() : app.host.OpenDialog();
    return seen;
  }

  QTemporaryDir home_;
  QByteArray savedHome_;
  QByteArray savedConfig_;
};

TEST_F(Dialogs, TitlesFilterAndStartingFolders) {
  QTemporaryDir lists;
  struct Row {
    const char* name;
    bool save;
    bool desktop;       // make a Desktop folder in the home folder
    QString wordLists;  // where the program says the word lists are
    QString folder;     // where the dialog should start
  };
  const Row rows[] = {
      {"open starts in the word lists", false, false, lists.path(), lists.path()},
      {"open without word lists starts at home", false, false, lists.path() + "/none", Home()},
      {"save starts on the desktop", true, true, lists.path(), Home() + "/Desktop"},
      {"save without a desktop starts at home", true, false, lists.path(), Home()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QDir(Home()).rmdir("Desktop");
    if (r.desktop) QDir(Home()).mkdir("Desktop");
    App app(r.wordLists);
    const Seen seen = Run(app, r.save);
    EXPECT_EQ(seen.title, r.save ? "Save Output" : "Load Dictionary");
    EXPECT_EQ(seen.filters, QStringList{"Text (*.txt)"});
    EXPECT_EQ(seen.folder, QDir(r.folder).canonicalPath());
    EXPECT_EQ(seen.result, "");  // cancelled
  }
}

TEST_F(Dialogs, ChosenFileNameComesBack) {
  App app;
  const QString file = Home() + "/words.txt";
  EXPECT_EQ(Run(app, true, file).result, file.toStdString());
}

// While the user is idle after a dialog, the next ones are made ahead, each
// with its own window (unmapped), so opening one only has to show it. The main
// window's controls stay drawn inside the main window: none of them is made a
// native window of its own on the way.
TEST_F(Dialogs, DialogsMadeAheadHaveTheirWindowAndLeaveTheControlsAlone) {
  App app;
  Run(app, false);
  std::vector<QFileDialog*> ahead;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ahead.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(w)) ahead.push_back(d);
    }
    return ahead.size() == 2;
  }));
  for (QFileDialog* d : ahead) {
    SCOPED_TRACE(d->windowTitle().toStdString());
    EXPECT_FALSE(d->isVisible());
    EXPECT_NE(d->windowHandle(), nullptr);
  }
  for (QWidget* w : app.window.findChildren<QWidget*>()) {
    if (w->isWindow()) continue;  // the dialogs, whose parent the window is
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(w->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(w->internalWinId(), WId{0});
  }
  // And the one made ahead serves the next opening.
  EXPECT_EQ(Run(app, true).title, "Save Output");
}

// A dialog's pop-ups (the file-name box's completion list is one) close with the
// dialog, however it closes: left open, one would sit over the window and take
// its keys and clicks. The dialog itself is gone once it has closed, and each
// later opening works as the first.
TEST_F(Dialogs, NothingOfADialogStaysOpenAfterItCloses) {
  App app;
  QDir(Home()).mkdir("words.d");  // a completion for "words" that is never a choice
  for (int round = 1; round <= 3; ++round) {
    for (bool save : {false, true}) {
      for (bool accept : {true, false}) {
        SCOPED_TRACE(std::to_string(round) + (save ? " save" : " open") +
                     (accept ? " accepted" : " cancelled"));
        // An existing list to open; a new name to save to, so nothing asks to replace it.
        const QString file =
            Home() + (save ? "/found" : "/words") + QString::number(round) + ".txt";
        if (!save) QFile(file).open(QIODevice::WriteOnly);
        QPointer<QWidget> dialogSeen, menu;
        QPointer<QAbstractItemView> list;
        InNextDialog([&](QWidget* w) {
          auto* dialog = qobject_cast<QFileDialog*>(w);
          ASSERT_NE(dialog, nullptr);
          dialogSeen = dialog;
          // The file-name box's own completion list, as typing brings it up.
          auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
          ASSERT_NE(name, nullptr);
          ASSERT_NE(name->completer(), nullptr);
          list = name->completer()->popup();
          EXPECT_TRUE(GiveKeyboard(dialog, name));
          App::TypeInto(name, Home() + "/words");
          EXPECT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
          // And a pop-up of any other kind.
          auto* popup = new QMenu(dialog);
          menu = popup;
          popup->addAction(QStringLiteral("words.txt"));
          popup->popup(dialog->mapToGlobal(QPoint(10, 10)));
          EXPECT_EQ(QApplication::activePopupWidget(), popup);
          name->setText(file);
          if (accept) {
            static_cast<QDialog*>(dialog)->accept();
          } else {
            dialog->reject();
          }
        });
        const std::string chosen = save ? app.host.SaveDialog() : app.host.OpenDialog();
        EXPECT_EQ(chosen, accept ? file.toStdString() : "");
        // Whatever the dialog still had under way (a folder being read for its
        // completions) has nothing left to show itself on.
        QTest::qWait(100);
        EXPECT_TRUE(dialogSeen.isNull());
        EXPECT_TRUE(list.isNull());
        EXPECT_TRUE(menu.isNull());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (top != &app.window) {
            EXPECT_FALSE(top->isVisible()) << top->metaObject()->className();
          }
        }
      }
    }
  }
}

// Enter in the file-name box and the Open or Save button choose the path typed
// there, whether the completion list has come up over the box or not, on every
// opening; Enter on a folder's name goes into the folder instead.
TEST_F(Dialogs, EnterOrTheButtonChoosesTheTypedPath) {
  QDir(Home()).mkpath("lists/sub");
  QDir(Home()).mkpath("out/found.txt.d");  // offers itself while "found.txt" is typed
  for (const char* name : {"lists/one.txt", "lists/two.txt", "out/found.txt"}) {
    QFile(Home() + "/" + name).open(QIODevice::WriteOnly);
  }
  QFile::remove(Home() + "/out/found.txt");
  enum class How { enterOnTheList, enterOnTheBox, button };
  struct Row {
    const char* name;
    bool save;
    const char* typed;  // after the home folder
    How how;
    bool chosen;  // else the dialog stays open, in the typed folder
  };
  const Row rows[] = {
      {"open, Enter on the list", false, "/lists/one.txt", How::enterOnTheList, true},
      {"open, Enter without the list", false, "/lists/two.txt", How::enterOnTheBox, true},
      {"open, the Open button", false, "/lists/one.txt", How::button, true},
      {"save, Enter on the list", true, "/out/found.txt", How::enterOnTheList, true},
      {"save, Enter without the list", true, "/out/new.txt", How::enterOnTheBox, true},
      {"save, the Save button", true, "/out/new2.txt", How::button, true},
      {"open, Enter on a folder", false, "/lists/sub", How::enterOnTheBox, false},
      {"save, Enter on a folder", true, "/lists/sub", How::enterOnTheBox, false},
  };
  App app;
  for (int round = 1; round <= 3; ++round) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::to_string(round) + " " + r.name);
      const QString typed = Home() + r.typed;
      bool emptyAtFirst = false;
      QString folderAfter;
      InNextDialog([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        emptyAtFirst = name->text().isEmpty();
        QAbstractItemView* list = name->completer()->popup();
        // The keyboard in the box, as when a person types there.
        ASSERT_TRUE(GiveKeyboard(dialog, name));
        if (r.how == How::enterOnTheList) {
          // At a person's pace: the folder is read while its name is typed,
          // and the list offers what it holds. When the folder is read only
          // after its last slash, the list waits for the next key; the file's
          // name brings it up either way.
          const qsizetype file = typed.lastIndexOf(QLatin1Char('/')) + 1;
          App::TypeInto(name, typed.left(file));
          (void)QTest::qWaitFor([&] { return list->isVisible(); }, 1000);
          App::TypeInto(name, typed.mid(file));
          ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
          // The box keeps the keyboard while the list shows; Enter typed
          // there is the list's.
          ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
          ASSERT_EQ(QApplication::focusWidget(), name);
          QTest::keyClick(name, Qt::Key_Return);
        } else {
          App::TypeInto(name, typed);
          // Long enough to read the typed folder, so its list would have come up.
          QTest::qWait(200);
          if (list->isVisible()) QTest::keyClick(list, Qt::Key_Escape);
          if (r.how == How::button) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(
                buttons->button(r.save ? QDialogButtonBox::Save : QDialogButtonBox::Open),
                Qt::LeftButton);
          } else {
            QTest::keyClick(name, Qt::Key_Return);
          }
        }
        if (!r.chosen) {
          // Gone into the folder, and still open for a file in it.
          folderAfter = QDir(dialog->directory()).canonicalPath();
          EXPECT_TRUE(dialog->isVisible());
          dialog->reject();
        }
      });
      const std::string chosen = r.save ? app.host.SaveDialog() : app.host.OpenDialog();
      EXPECT_TRUE(emptyAtFirst);
      EXPECT_EQ(chosen, r.chosen ? typed.toStdString() : "");
      if (!r.chosen) {
        EXPECT_EQ(folderAfter, Home() + "/lists/sub");
      }
    }
  }
}

// The file-name box's completion list comes up over the dialog without taking
// the keyboard or the window focus from it: a list that took them, coming and
// going as a path is typed, would have a screen reader announce the dialog
// again. It still serves the keys and clicks it had as a pop-up: the arrows
// put an offer in the box, a click takes one, Escape closes the list and not
// the dialog, and the list closes when the focus leaves the box.
TEST_F(Dialogs, CompletionListLeavesTheFocusInTheBoxAndServesKeysAndClicks) {
  QDir(Home()).mkpath("lists");
  for (const char* name : {"lists/one.txt", "lists/other.txt"}) {
    QFile(Home() + "/" + name).open(QIODevice::WriteOnly);
  }
  using Act = std::function<void(QLineEdit*, QAbstractItemView*, QWidget*)>;
  const auto offer = [](QAbstractItemView* list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center();
  };
  struct Row {
    const char* name;
    Act act;
    int chosen;  // the offer now in the box, or -1 for what was typed
    bool listStays;
  };
  const Row rows[] = {
      {"Down puts the first offer in the box",
       [](QLineEdit* box, QAbstractItemView*, QWidget*) { QTest::keyClick(box, Qt::Key_Down); }, 0,
       true},
      {"Down twice, the second",
       [](QLineEdit* box, QAbstractItemView*, QWidget*) {
         QTest::keyClick(box, Qt::Key_Down);
         QTest::keyClick(box, Qt::Key_Down);
       },
       1, true},
      {"Escape closes the list and not the dialog",
       [](QLineEdit* box, QAbstractItemView*, QWidget*) { QTest::keyClick(box, Qt::Key_Escape); },
       -1, false},
      {"a click takes an offer",
       [&](QLineEdit*, QAbstractItemView* list, QWidget*) {
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, offer(list, 1));
       },
       1, false},
      {"the focus leaving the box closes the list",
       [](QLineEdit*, QAbstractItemView*, QWidget* dialog) {
         dialog->findChild<QWidget*>("fileTypeCombo")->setFocus();
       },
       -1, false},
  };
  const QString typed = Home() + "/lists/o";
  App app;
  InNextDialog([&](QWidget* dialog) {
    auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    QAbstractItemView* list = box->completer()->popup();
    ASSERT_TRUE(GiveKeyboard(dialog, box));
    int focusMoves = 0;
    const QMetaObject::Connection counting =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&] { ++focusMoves; });
    for (const Row& r : rows) {
      SCOPED_TRACE(r.name);
      box->setFocus();
      box->clear();
      App::TypeInto(box, typed);
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
      EXPECT_EQ(QApplication::activeWindow(), dialog);
      EXPECT_EQ(QApplication::focusWidget(), box);
      const QString first = list->model()->index(0, 0).data().toString();
      const QString second = list->model()->index(1, 0).data().toString();
      r.act(box, list, dialog);
      // The dialog's completer writes an offer in its folder without the
      // folder's path.
      const QString want = r.chosen < 0 ? typed : "lists/" + (r.chosen == 0 ? first : second);
      EXPECT_TRUE(box->text().endsWith(want)) << box->text().toStdString();
      EXPECT_EQ(list->isVisible(), r.listStays);
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(focusMoves, 0);
    }
    QObject::disconnect(counting);
    static_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_EQ(app.host.OpenDialog(), "");
}

// While a whole path is typed, the dialog may put the file's name alone into
// the box before it has gone into the typed folder (its completion selecting
// the file in a folder still being read): Enter still chooses the typed path.
TEST_F(Dialogs, ATypedPathIsChosenWhenTheDialogCutsTheBoxToItsName) {
  QDir(Home()).mkpath("lists/a");
  QFile(Home() + "/lists/a/french.txt").open(QIODevice::WriteOnly);
  QDir(Home()).mkpath("out");
  App app;
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    const QString typed = Home() + (save ? "/out/found.txt" : "/lists/a/french.txt");
    InNextDialog([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      ASSERT_TRUE(GiveKeyboard(dialog, name));
      App::TypeInto(name, typed);
      QAbstractItemView* list = name->completer()->popup();
      if (list->isVisible()) QTest::keyClick(list, Qt::Key_Escape);
      name->setText(QFileInfo(typed).fileName());  // as the dialog did, still elsewhere
      QTest::keyClick(name, Qt::Key_Return);
    });
    const std::string chosen = save ? app.host.SaveDialog() : app.host.OpenDialog();
    EXPECT_EQ(chosen, typed.toStdString());
  }
}

// Each dialog opens in the folder of the file last chosen in it, however that
// file was chosen: where it started while none has been, and again there when
// the last file's folder is gone. A cancelled dialog changes nothing.
TEST_F(Dialogs, EachOpensInTheFolderOfTheFileLastChosenInIt) {
  QTemporaryDir lists;
  QDir(Home()).mkdir("Desktop");
  for (const char* folder : {"a", "b", "c"}) QDir(Home()).mkdir(folder);
  QFile(Home() + "/a/one.txt").open(QIODevice::WriteOnly);
  QFile(Home() + "/b/two.txt").open(QIODevice::WriteOnly);
  struct Step {
    const char* name;
    bool save;
    QString startsIn;
    QString choose;  // empty: cancel
  };
  const QString listFolder = QDir(lists.path()).canonicalPath();
  const Step steps[] = {
      {"first open", false, listFolder, Home() + "/a/one.txt"},
      {"open again", false, Home() + "/a", ""},
      {"open after a cancel", false, Home() + "/a", Home() + "/b/two.txt"},
      {"first save", true, Home() + "/Desktop", Home() + "/c/found.txt"},
      {"open after a save", false, Home() + "/b", ""},
      {"save again", true, Home() + "/c", "found2.txt"},  // a name alone: in that folder
      {"save after a name alone", true, Home() + "/c", ""},
  };
  App app(lists.path());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const Seen seen = Run(app, s.save, s.choose);
    EXPECT_EQ(seen.folder, s.startsIn);
    EXPECT_EQ(seen.nameBox, "");
    if (!s.choose.isEmpty()) {
      EXPECT_EQ(QFileInfo(QString::fromStdString(seen.result)).absolutePath(),
                QFileInfo(QDir(s.startsIn), s.choose).absolutePath());
    }
  }
  // The folder of the last list is gone: the open dialog starts where it first did.
  QDir(Home() + "/b").removeRecursively();
  EXPECT_EQ(Run(app, false).folder, listFolder);
}

// A name saved without an extension gets ".txt", the type of the dialog's
// only filter, whether it is typed alone or with its folder; a name with an
// extension of its own is kept as typed.
TEST_F(Dialogs, ASaveUnderABareNameGetsTxt) {
  struct Row {
    const char* name;
    QString typed;  // into the file-name box, in the home folder
    QString saved;  // after the home folder
  };
  const Row rows[] = {
      {"a bare name", "results", "/results.txt"},
      {"a bare name with its folder", Home() + "/sub/found", "/sub/found.txt"},
      {"its own extension", "notes.csv", "/notes.csv"},
      {"two extensions", "words.tar.gz", "/words.tar.gz"},
      {"already .txt", "list.txt", "/list.txt"},
  };
  QDir(Home()).mkdir("sub");
  App app;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    InNextDialog([&](QWidget* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(Home());
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(r.typed);
      static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(app.host.SaveDialog(), (Home() + r.saved).toStdString());
  }
}

// A rack with a blank, as a word-game player types it: tra?n, with Spell
// Check and shorter words ticked, finds grant, rant, tarn and train in the
// list (not trains), shows them and saves them. The footer says what the ?
// does, and a screen reader is told, as it is told every footer line.
TEST_F(Dialogs, RackWithABlankFindsShowsAndSavesItsWords) {
  const QString list = Home() + "/rack.txt";
  const QString saved = Home() + "/found.txt";
  {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("grant\r\nrant\r\ntarn\r\ntrain\r\ntrains\r\nzebra\r\n");
  }
  const auto choose = [](const QString& file) {
    InNextDialog([file](QWidget* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(file);
      static_cast<QDialog*>(dialog)->accept();
    });
  };
  App app;
  MainWindow& w = app.window;
  choose(list);
  QTest::mouseClick(w.btnLoadDict, Qt::LeftButton);
  ASSERT_EQ(w.lblNumDictWords->text().toStdString(), "6");
  QTest::mouseClick(w.chkSpell, Qt::LeftButton);
  QTest::mouseClick(w.chkShort, Qt::LeftButton);
  // Offscreen, the window is not made active again when the dialog closes by itself.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  app.Type("tra?n");

  const std::string hint = "Only words in rack.txt; ? stands for any letter";
  EXPECT_EQ(w.Label8->text().toStdString(), hint);
  QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(w.Label8)->child(0);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return !notice->state().invisible && notice->text(QAccessible::Name).toStdString() == hint;
  }));

  QTest::keyClick(w.txtInput, Qt::Key_Return);
  EXPECT_EQ(w.txtOutput->toPlainText().toStdString(), "grant\nrant\ntarn\ntrain");
  EXPECT_EQ(w.lblFound->text().toStdString(), "4");

  choose(saved);
  QTest::mouseClick(w.btnSaveOutput, Qt::LeftButton);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), "grant\r\nrant\r\ntarn\r\ntrain\r\n");
}

TEST(Window, ErrorsShowInACriticalMessage) {
  App app;
  std::string title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  InNextDialog([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle().toStdString();
    text = box->text().toStdString();
    icon = box->icon();
    box->accept();
  });
  app.host.ShowError("Cannot read words.txt");
  EXPECT_EQ(title, "Tarnwick v1f");
  EXPECT_EQ(text, "Cannot read words.txt");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

// --- closing -------------------------------------------------------------------

// Asks the window to close, as its title bar's close button does, after saying
// so on stderr. That the work is abandoned at once is shown by where the child
// ends (inside the first pump, the work never coming back), not by a clock; the
// alarm only keeps a close that fails to end the program from hanging the
// suite: SIGALRM's default action kills the child, which fails the exit check.
void Close(App& app, const std::string& note) {
  std::fprintf(stderr, "%s\n", note.c_str());
  itimerval hangGuard{};
  hangGuard.it_value.tv_sec = 20;
  setitimer(ITIMER_REAL, &hangGuard, nullptr);
  app.window.close();
}

// A word list of `lines` lines, grouped by first letter: far more than a close
// served at the load's first pump lets it read. Runs in the child, where a
// file that cannot be written ends it with status 4.
void WriteLongList(const QString& file, int lines) {
  std::FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
  for (int i = 0; out != nullptr && i < lines; ++i) {
    std::fprintf(out, "%c%07d\r\n", 'a' + static_cast<int>(std::int64_t{i} * 26 / lines), i);
  }
  if (out == nullptr || std::fclose(out) != 0) {
    std::fprintf(stderr, "cannot write %s\n", QFile::encodeName(file).constData());
    std::exit(4);
  }
}

// Closing the window runs in a child process, since it ends the program. The
// work it interrupts must never come back ("still running" exits with 3).
TEST(WindowDeathTest, ClosingEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  enum class Work { none, search, load };
  struct Row {
    const char* name;
    Work work;
    const char* said;  // what the child says when it closes the window
  };
  const Row rows[] = {
      {"idle", Work::none, "closing idle"},
      // Served by the search's first round of events, a frame after the click.
      {"deep in a search", Work::search, "closing after [1-9][0-9]* words found"},
      // Served by the load's first pump, which comes after 100 of 3,000,000 words.
      {"in the middle of a dictionary load", Work::load, "closing after 100 words loaded"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EXIT(
        {
          App app;
          switch (r.work) {
            case Work::none:
              Close(app, "closing idle");
              break;
            case Work::search:
              app.Type("abcdefghij");
              QTest::mouseClick(app.window.chkShort, Qt::LeftButton);
              QTimer::singleShot(0, [&] {
                Close(app, "closing after " + std::to_string(app.form.lngFound) + " words found");
              });
              QTest::mouseClick(app.window.btnFind, Qt::LeftButton);
              break;
            case Work::load: {
              auto folder = std::make_unique<QTemporaryDir>();
              const QString file = folder->filePath("long.txt");
              WriteLongList(file, 3000000);
              // The Load Dictionary command, with the file chosen in its dialog.
              InNextDialog([&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(dialog, nullptr);
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
              });
              // Closes in the first round of events served once the load runs.
              QTimer watch;
              QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!app.host.Busy()) return;
                watch.stop();
                folder.reset();  // the open file stays readable; the folder is gone
                Close(app, "closing after " + app.host.Text(C::lblNumDictWords) + " words loaded");
              });
              watch.start(0);
              QTest::mouseClick(app.window.btnLoadDict, Qt::LeftButton);
              break;
            }
          }
          std::fprintf(stderr, "still running\n");
          std::exit(3);
        },
        testing::ExitedWithCode(0), r.said);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new QtEnvironment);
  return RUN_ALL_TESTS();
}
