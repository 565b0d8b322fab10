#include "host/TypedPathDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include "host/PassiveCompletionList.h"

TypedPathDialog::TypedPathDialog(QWidget* parent, const QString& title, const QString& folder,
                                 bool save)
    : QFileDialog(parent, title, folder), save_(save) {
  setNameFilter(QStringLiteral("Text (*.txt)"));
  setAcceptMode(save ? AcceptSave : AcceptOpen);
  setFileMode(save ? AnyFile : ExistingFile);
  // Its only filter is text files: a name saved without an extension gets
  // theirs, and one with an extension of its own keeps it.
  if (save) setDefaultSuffix(QStringLiteral("txt"));
  nameBox_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (nameBox_ != nullptr) {
    connect(nameBox_, &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
  }
  // The completer filters its list's keys itself; a filter installed after
  // its own sees them first.
  if (nameBox_ != nullptr && nameBox_->completer() != nullptr) {
    list_ = nameBox_->completer()->popup();
    list_->installEventFilter(this);
    // Shown without taking the focus from the dialog; the box hands it the
    // keys it had as a pop-up, Enter among them.
    new PassiveCompletionList(nameBox_);
  }
}

void TypedPathDialog::MakeReady() {
  ensurePolished();
  adjustSize();
  create();
}

void TypedPathDialog::accept() {
  // selectFile drops whatever else the file list has selected.
  const QString typed = Typed();
  if (!typed.isEmpty()) selectFile(typed);
  QFileDialog::accept();
}

bool TypedPathDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) {
    return QFileDialog::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
      (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    return false;
  }
  const QFileInfo typed(Typed());
  const bool chosen =
      save_ ? typed.isDir() || QFileInfo(typed.absolutePath()).isDir() : typed.exists();
  if (typed.filePath().isEmpty() || !chosen) return false;
  // Closed as the completer closes it on Enter, before the dialog acts.
  list_->hide();
  accept();
  return true;
}

QString TypedPathDialog::Typed() const {
  const QString text = nameBox_ != nullptr ? nameBox_->text() : QString();
  if (text.isEmpty() || text == QLatin1String("..") || text.startsWith(QLatin1Char('~')) ||
      text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) ||
      text.contains(QLatin1Char('"'))) {
    return {};
  }
  // The name part of the whole path typed last, put there by the dialog.
  if (QDir::isAbsolutePath(typed_) && !text.contains(QLatin1Char('/')) &&
      QFileInfo(typed_).fileName() == text) {
    return QDir::cleanPath(typed_);
  }
  return QDir::cleanPath(directory().absoluteFilePath(text));
}
