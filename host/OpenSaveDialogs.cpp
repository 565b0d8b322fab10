#include "host/OpenSaveDialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "host/TypedPathDialog.h"

OpenSaveDialogs::OpenSaveDialogs(QWidget* window, QString wordListFolder,
                                 std::function<bool()> busy)
    : window_(window), wordListFolder_(std::move(wordListFolder)), busy_(std::move(busy)) {
  prepare_.setSingleShot(true);
  prepare_.setInterval(30);
  QObject::connect(&prepare_, &QTimer::timeout, [this] { PrepareNext(); });
}

OpenSaveDialogs::~OpenSaveDialogs() = default;

QString OpenSaveDialogs::Folder(bool save) const {
  QString folder = save ? saveFolder_ : openFolder_;
  if (folder.isEmpty() || !QDir(folder).exists()) {
    folder =
        save ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : wordListFolder_;
  }
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir::cleanPath(folder);
}

std::unique_ptr<TypedPathDialog> OpenSaveDialogs::Make(bool save) const {
  return std::make_unique<TypedPathDialog>(
      window_, save ? QStringLiteral("Save Output") : QStringLiteral("Load Dictionary"),
      Folder(save), save);
}

void OpenSaveDialogs::PrepareNext() {
  // Making a dialog sends a screen reader some seventy events about a window
  // nobody sees yet, in a burst a screen reader takes for a flood: it then
  // drops what it would have said of the window the user is in, the footer's
  // news among it. Where one reads the window, each dialog is made as it opens.
  if (QAccessible::isActive()) return;
  // Making a dialog takes a few tens of milliseconds: never inside the work's
  // rounds of events, nor under another dialog.
  if (busy_() || QApplication::activeModalWidget() != nullptr) {
    prepare_.start();
    return;
  }
  // The other kind first: a list loaded is most often followed by a save.
  for (const bool save : {!lastSave_, lastSave_}) {
    std::unique_ptr<TypedPathDialog>& ready = ready_[save ? 1 : 0];
    if (ready) continue;
    ready = Make(save);
    ready->MakeReady();
    // One at a time, so the user waits for one at most.
    prepare_.start();
    return;
  }
}

std::string OpenSaveDialogs::Run(bool save) {
  // A dialog kept from one opening to the next keeps its file-name completer
  // and whatever it was doing when the dialog closed: a folder it was still
  // reading could bring its completion list up over the window afterwards, and
  // the next opening started from what the last one left. A new dialog starts
  // clean, and destroying it takes its completer and list with it. One made
  // ahead has never been shown, and serves if it is still in the right folder.
  std::unique_ptr<TypedPathDialog> dialog = std::move(ready_[save ? 1 : 0]);
  if (!dialog || QDir::cleanPath(dialog->directory().absolutePath()) != Folder(save)) {
    dialog = Make(save);
  }
  const int answer = dialog->exec();
  closedFrame_ = dialog->frameGeometry();
  QString chosen;
  if (answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
    chosen = dialog->selectedFiles().front();
    (save ? saveFolder_ : openFolder_) = QFileInfo(chosen).absolutePath();
  }
  dialog.reset();
  lastSave_ = save;
  prepare_.start();
  return chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString();
}
