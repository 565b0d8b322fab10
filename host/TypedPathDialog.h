#pragma once

// TypedPathDialog: Qt's own file dialog, choosing what its file-name box says.
//
// Typing a path into the box makes the dialog select, in its file list, each
// folder the path passes through ("/", "/tmp", ...), and as the completion list
// comes and goes it does not always drop them again; the dialog then takes that
// selection over the box and goes into a folder instead of choosing the typed
// file. So whenever it is asked to accept (Enter, the Open or Save button), a
// box that holds a name or path chooses that, as the box shows it. And Enter
// that comes while the box's completion list shows chooses the typed path too,
// or goes into the typed folder, as when the list is not up; the completer
// alone would only close the list.
//
// While a path is typed, the dialog itself may put the name part of it alone
// into the box before it has gone into the typed folder (its completion
// selects the file in a folder still loading); what the person typed is kept,
// and a box that holds just the name of the path typed last chooses that path.
//
// A save dialog gives a name typed without an extension ".txt", the type of
// its only filter; a name with a dot in it is kept as typed.
//
// It leaves to the dialog a box with nothing in it, "..", a name with a
// wildcard or a "~", or several quoted names; and to the completer an Enter on
// a name that is neither a folder nor a file to open or save (a name half
// typed, say), which closes the list. It knows nothing of where it opens or
// when it is made: OpenSaveDialogs decides that.

#include <QFileDialog>

class QAbstractItemView;
class QLineEdit;

class TypedPathDialog final : public QFileDialog {
 public:
  // An open dialog for an existing file, or a save dialog, for text files.
  TypedPathDialog(QWidget* parent, const QString& title, const QString& folder, bool save);

  // Does now what showing the dialog would do first: styles it, lays it out,
  // and makes its window on the screen's side, still unmapped. Only for this
  // top-level window: asking for the window ID instead would make every
  // control of the main window a window of its own.
  void MakeReady();

 protected:
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The absolute path the file-name box names, or empty when the dialog
  // should read the box itself.
  QString Typed() const;

  const bool save_;
  // What the person last typed into the box, as typed.
  QString typed_;
  QLineEdit* nameBox_ = nullptr;
  QAbstractItemView* list_ = nullptr;
};
