#pragma once

#include <QWidget>
#include <chrono>

#include "app/FooterLabel.h"
#include "host/QtHost.h"

class QCheckBox;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// MainWindow: the program's one window as the user sees it.
//
// It builds the controls with their frames, places, sizes, captions, colours,
// fonts, pointers, tab order and screen-reader names, gives itself and the
// dialogs the program's icon once it is first drawn, and gives the keyboard its
// meaning: Enter is Find (a focused push button takes Enter itself), Esc is
// Reset and never closes the window, and Alt with a letter is an access key
// only, never a letter typed into a text box.
//
// Its fixed layout is drawn in twips for the desktop's usual text size; where
// the desktop's general font is larger, the whole layout (places, sizes and
// every font) grows by the same ratio, as far as the screen holds it. Its
// children are in reading order (the left column top to bottom, then the
// right), which is the order a screen reader reads them in.
//
// It does not hold any search state, read the widgets back or call the logic:
// QtHost carries the user's actions to frmMain and the mirror's state to these
// widgets, the footer's words among them.
class MainWindow final : public QWidget {
 public:
  // The window with its controls.
  MainWindow();
  // The window alone, its controls made by BuildControls, so that it can be
  // put on screen first: the controls are what needs the installed fonts, and
  // the toolkit registers every one of them before the first is used, which on
  // a desktop with thousands takes longer than anything else at start. Made
  // after the window is shown, they are made while the window manager frames
  // it, and are all there for its first paint.
  struct ControlsLater {};
  explicit MainWindow(ControlsLater);
  void BuildControls();

  // The widgets the host serves, by control.
  QtWidgets Widgets();

  // Twips, the unit the layout is drawn in, as logical pixels (15 to a pixel),
  // the layout grown by `scale`.
  static QRect Twips(int left, int top, int width, int height, double scale = 1);

  // How much the layout grows for a desktop whose general font is `points`
  // large (1 for the usual 9 points or less), held to what fits in `available`.
  static double LayoutScale(double points, const QSize& available);
  // The point size the layout is drawn for: the toolkit's own general font's.
  static constexpr double kDesignPoints = 9;

  // The scale this window was built with.
  double Scale() const { return scale_; }

  // Where a window whose frame is `frame` goes so that it lies within
  // `available`: where it is if it fits, otherwise moved in just enough, and
  // where it cannot fit, its top-left corner on the screen.
  static QPoint KeepInside(const QRect& frame, const QRect& available);

  QPushButton* btnSaveOutput;
  QPushButton* btnLoadDict;
  QPushButton* btnReset;
  QPushButton* btnStop;
  QPushButton* btnFind;
  QGroupBox* Frame2;
  QPlainTextEdit* txtOutput;
  QGroupBox* Frame1;
  QLineEdit* txtInput;
  QGroupBox* Frame3;
  QCheckBox* chkText;
  QCheckBox* chkShort;
  QCheckBox* chkSpell;
  QGroupBox* Frame5;
  QLabel* lblWPS;
  QLabel* lblRemaining;
  QLabel* lblElapsed;
  QLabel* lblComplete;
  QLabel* lblFound;
  QLabel* lblNumDictWords;
  QLabel* lblPotential;
  QLabel* Label7;
  QLabel* Label6;
  QLabel* Label5;
  QLabel* Label4;
  QLabel* Label3;
  QLabel* Label2;
  QLabel* Label1;
  FooterLabel* Label8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The window with the window manager's frame round it, once it has one.
  QRect Frame() const;
  void KeepOnScreen();
  // Keeps the window, its frame included, on screen once the window manager
  // has framed it, looking `tries` times.
  void KeepFrameOnScreen(int tries);
  // The parts of building the window, in the order the constructor runs them.
  // The layout's scale for the desktop's text size.
  void ScaleForDesktopFont();
  // The window's own name, title, buttons in its title bar, size and place.
  void SetUpWindow();
  // The controls, each part with its frame; the order they are made in is
  // their stacking order.
  void MakeButtons();
  void MakeOutputFrame();
  void MakeInputFrame();
  void MakeOptionsFrame();
  void MakeStatisticsFrame();
  void MakeFooter();
  // Each statistics caption tied to its value box for a screen reader, and
  // kept clear of it.
  void TieCaptionsToValues();
  // The controls that keep their own pointer while the window is busy.
  void KeepOwnPointers();
  // The tab order, and the key filter on each control in it.
  void ChainTabOrder();
  // Puts the window's children in reading order.
  void ReadingOrder();
  // A place in the layout, in twips, on this window's scale.
  QRect Place(int left, int top, int width, int height) const;
  // The window's font family at `points` on this window's scale.
  QFont ScaledFont(double points) const;

  // The window's font families: the first of them installed.
  QStringList families_;
  double scale_ = 1;
  // Shown once: later shows (after a minimise) keep the place the user gave it.
  bool shown_ = false;
  // How long to wait for a window manager to frame the window and settle
  // its place, each time it is looked for.
  static constexpr std::chrono::milliseconds kFrameSettles{100};
  bool iconAsked_ = false;
};
