#pragma once

#include <QEvent>

// The event QtHost sends to the footer's widget (Label8) once it shows a new
// line: the moment a window that tells a screen reader of the footer's news
// (app/FooterNotice) tells it. Apart from the adaptor's header, so a listener
// needs only the event's type, not the host.
QEvent::Type FooterNewsEvent();
