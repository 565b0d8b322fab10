#include <QApplication>
#include <QDir>

#include "app/MainWindow.h"
#include "host/QtHost.h"
#include "search/frmMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Lets a Wayland desktop match the window to the installed menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tarnwick"));

  MainWindow window{MainWindow::ControlsLater{}};
  window.show();
  window.BuildControls();
  // The bundled word lists sit in share/tarnwick beside the program's folder,
  // in the build tree as in an installed copy.
  QtHost host(window.Widgets(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/tarnwick"));
  frmMain form(host);
  // The footer's first line, from frmMain, is there for the window's first paint.
  host.Sync();

  return QApplication::exec();
}
