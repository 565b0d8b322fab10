// The floor of the start-up measurement (bench/startup.sh): the least a Qt
// Widgets program does to put a window on screen, one QLabel as the whole
// window. It links Qt6::Widgets alone and does nothing else, so the time it
// takes to show is what any window of this Qt on this display costs.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("A bare window"));
  // The script finds the window by this title.
  label.setWindowTitle(QStringLiteral("Bare window"));
  // A size of its own, as the program's window has: a window sized to its text
  // would first have every installed font registered to measure it.
  label.resize(400, 300);
  label.show();
  return QApplication::exec();
}
