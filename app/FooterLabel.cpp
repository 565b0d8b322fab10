/*
 * Draws the label unchanged when its text fits. Otherwise it draws the text shortened in the
 * middle to the contents width, and text() itself is left whole.
 */
#include "app/FooterLabel.h"

#include <QPainter>
#include <QStyle>

void FooterLabel::paintEvent(QPaintEvent* event) {
  const QRect box = contentsRect();
  if (fontMetrics().horizontalAdvance(text()) <= box.width()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // Keeps the label's own alignment, palette and colour role.
  style()->drawItemText(&painter, box, static_cast<int>(alignment()), palette(), isEnabled(),
                        fontMetrics().elidedText(text(), Qt::ElideMiddle, box.width()),
                        foregroundRole());
}
