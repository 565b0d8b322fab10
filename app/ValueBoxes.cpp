#include "app/ValueBoxes.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <utility>

ValueBoxes::ValueBoxes(QWidget* panel, std::vector<QLabel*> values)
    : QObject(panel), panel_(panel), values_(std::move(values)) {
  for (QLabel* value : values_) {
    // Its text where a one-pixel border of its own would have put it.
    value->setContentsMargins(1, 1, 1, 1);
  }
  panel_->installEventFilter(this);
}

bool ValueBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::Paint) {
    // Before the panel draws its own frame and title, which stay clear of
    // the labels; the labels draw their text over it.
    QPainter painter(panel_);
    for (const QLabel* value : values_) {
      painter.setPen(QPen(value->palette().color(QPalette::WindowText), 1));
      painter.drawRect(QRectF(value->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }
  return false;
}
