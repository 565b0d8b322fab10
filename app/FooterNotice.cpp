#include "app/FooterNotice.h"

#include <QAccessible>
#include <QEvent>
#include <QTimer>

#include "app/FooterLabel.h"
#include "host/FooterNewsEvent.h"

FooterNotice::FooterNotice(FooterLabel* footer) : QObject(footer), footer_(footer) {
  footer_->installEventFilter(this);
  footer_->window()->installEventFilter(this);
}

bool FooterNotice::eventFilter(QObject* watched, QEvent* event) {
  if (watched == footer_ && event->type() == FooterNewsEvent()) {
    // The line the window starts with is not news: the first the footer
    // gets, whether the window is on screen by then or not.
    if (!started_ || !footer_->window()->isVisible()) {
      started_ = true;
      return true;
    }
    waiting_ = true;
    if (footer_->window()->isActiveWindow()) Announce();
    return true;
  }
  if (watched == footer_->window() && event->type() == QEvent::WindowActivate && waiting_) {
    // After the window's focus comes back with it, which a screen reader
    // speaks first, cutting short whatever it was saying.
    QTimer::singleShot(0, this, [this] {
      if (waiting_) Announce();
    });
  }
  return false;
}

void FooterNotice::Announce() {
  waiting_ = false;
  if (shown_) {
    shown_ = false;
    QAccessibleEvent hide(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hide);
  }
  line_ = footer_->text();
  shown_ = true;
  QAccessibleEvent show(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&show);
}
