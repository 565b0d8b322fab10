#include "host/PassiveCompletionList.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWindow>

PassiveCompletionList::PassiveCompletionList(QLineEdit* box) : QObject(box), box_(box) {
  if (box_->completer() == nullptr || box_->completer()->popup() == nullptr) return;
  list_ = box_->completer()->popup();
  // A tool tip's window: drawn over everything, never focused, no grab.
  list_->setWindowFlags(Qt::ToolTip);
  list_->setAttribute(Qt::WA_ShowWithoutActivating);
  // The completer filters the box's events itself (it keeps the box's focus
  // while its pop-up has it); a filter installed after its own sees them first.
  box_->installEventFilter(this);
  box_->window()->installEventFilter(this);
  list_->installEventFilter(this);
}

bool PassiveCompletionList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    // A window of the dialog's own, so that the dialog, modal, does not
    // keep the clicks from it.
    if (event->type() == QEvent::Show && list_->windowHandle() != nullptr) {
      list_->windowHandle()->setTransientParent(box_->window()->windowHandle());
    }
    return false;
  }
  if (list_ == nullptr || !list_->isVisible()) return false;
  if (watched != box_) {
    if (event->type() == QEvent::Move) list_->hide();
    return false;
  }
  switch (event->type()) {
    case QEvent::KeyPress:
      // The completer's own handling of a key its pop-up has: the list's
      // keys there, the others passed on to the box. Whatever the box left,
      // the list has had: none goes on to the dialog (Escape would close it).
      QCoreApplication::sendEvent(list_, event);
      event->accept();
      return true;
    case QEvent::FocusOut:
      // Closed first: while the list shows, the completer keeps the box's
      // focus-out from it.
      list_->hide();
      return false;
    default:
      return false;
  }
}
