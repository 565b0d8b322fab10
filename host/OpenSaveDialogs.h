#pragma once

// OpenSaveDialogs: the program's open and save dialogs, from one opening to the
// next.
//
// Each opening is a new dialog (a TypedPathDialog), made in the folder of the file
// last chosen in it and destroyed, with everything it opened, when it closes:
// no opening inherits anything from the one before. After the first opening,
// the next one's dialog is made ahead, once the program waits for the user.
//
// It does not decide what a dialog does with the keys typed into it
// (TypedPathDialog does), nor what the chosen name is used for.

#include <QRect>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class TypedPathDialog;
class QWidget;

class OpenSaveDialogs {
 public:
  // The dialogs belong to `window`. `wordListFolder` is where the open dialog
  // first starts (the home folder if it is missing); the save dialog first
  // starts on the desktop, or at home. While `busy` says so, no dialog is made
  // ahead.
  OpenSaveDialogs(QWidget* window, QString wordListFolder, std::function<bool()> busy);
  ~OpenSaveDialogs();
  OpenSaveDialogs(const OpenSaveDialogs&) = delete;
  OpenSaveDialogs& operator=(const OpenSaveDialogs&) = delete;

  // Shows the open or save dialog modally and returns the chosen file's name
  // in the system's encoding; empty when cancelled.
  std::string Run(bool save);

  // Where the last dialog was on screen when it closed; empty once taken.
  QRect TakeClosedFrame() { return std::exchange(closedFrame_, QRect()); }

 private:
  QString Folder(bool save) const;
  std::unique_ptr<TypedPathDialog> Make(bool save) const;
  void PrepareNext();

  QWidget* window_;
  QString wordListFolder_;
  std::function<bool()> busy_;
  // The folder of the file last chosen in each dialog; empty until one is.
  QString openFolder_;
  QString saveFolder_;
  // The next opening's dialog of each kind, made while the program waited for
  // the user after the last one closed, never shown yet: open, then save.
  std::array<std::unique_ptr<TypedPathDialog>, 2> ready_;
  QTimer prepare_;
  bool lastSave_ = false;  // which kind closed last
  QRect closedFrame_;
};
