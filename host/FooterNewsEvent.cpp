#include "host/FooterNewsEvent.h"

QEvent::Type FooterNewsEvent() {
  // Registered once, on first use, so it never clashes with Qt's or another
  // library's own event types.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
