#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The picture sits in this static library, where nothing refers to it, so the
// linker would leave it out unless it is registered by name.
static void LoadPicture() {
  Q_INIT_RESOURCE(tarnwick);
}

QIcon AppIcon() {
  LoadPicture();
  QIcon icon;
  QSvgRenderer picture(QStringLiteral(":/tarnwick.svg"));
  if (!picture.isValid()) return icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    picture.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
