#pragma once

// PassiveCompletionList: a line edit's completion list shown over the box as
// a window that never takes the keyboard or the window focus.
//
// Qt shows a completer's list as a pop-up, which grabs the keyboard: the X
// server moves its focus to the list and back to the dialog as the list comes
// and goes. When the list comes and goes again before that news is back (two
// keys read in one turn of the event loop on a busy machine), Qt takes the
// late focus change for the activation of the list, already hidden, and the
// dialog is deactivated and activated again: a screen reader then announces
// the dialog anew in the middle of the path being typed. A list that never
// has the focus leaves the dialog active throughout.
//
// The box keeps the keyboard and hands the list the keys a pop-up would have
// had while it shows (arrows and page keys choose, Enter takes, Escape closes
// it, the rest go on to the box), so the list serves the keyboard as before,
// and a click on an item takes it. The list closes when the box loses the
// focus or its window moves, as a pop-up closes on a click elsewhere.
//
// It decides nothing of what the list offers or when it shows: the completer
// does. A box without a completer list is left alone.

#include <QObject>

class QAbstractItemView;
class QLineEdit;

class PassiveCompletionList final : public QObject {
 public:
  explicit PassiveCompletionList(QLineEdit* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* box_;
  QAbstractItemView* list_ = nullptr;
};
