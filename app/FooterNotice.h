#pragma once

#include <QObject>
#include <QString>

class FooterLabel;

// FooterNotice: each new line of the footer, told to a screen reader as it
// comes, with the keyboard left where it is.
//
// The footer is a status line, and a screen reader speaks a status line's
// changes only when the status line has the focus. What one speaks of
// anything else is what appears outside the focus: a notification shown.
// This is that notification, inside the status line (as a status bar shows a
// new message), shown anew with each new line, the old one taken away
// first, so that each change is spoken once and the last one stands.
//
// A line that comes while another of the program's windows is active (the
// end of a load, just as its dialog closes) waits until the window is active
// again: shown at once, it would come to the screen reader before the window
// and its focus do, and be dropped with the closing dialog's own news.
//
// It announces only: the footer draws the line, and the host (QtHost) says
// when it is new. It does not choose the words: frmMain does.
class FooterNotice final : public QObject {
 public:
  explicit FooterNotice(FooterLabel* footer);

  // The line it shows now; whether it is shown (a screen reader has been told).
  const QString& Line() const { return line_; }
  bool Shown() const { return shown_; }
  FooterLabel* Footer() const { return footer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Announce();

  FooterLabel* footer_;
  QString line_;
  bool started_ = false;  // the footer has had its first line
  bool shown_ = false;
  bool waiting_ = false;
};
