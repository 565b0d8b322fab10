#include "host/QtHost.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTime>
#include <QValidator>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {

// Characters (code points, not UTF-16 units) in `text`.
qsizetype CodePoints(QStringView text) {
  qsizetype n = text.size();
  for (QChar ch : text) n -= ch.isLowSurrogate() ? 1 : 0;
  return n;
}

// Keeps the input box to what the logic takes as a word: printable characters
// in normal form C (so a letter typed or pasted as a base and a combining mark
// is one letter, as a word list holds it), at most `limit` of them. Text that
// would make it longer is cut at the cursor, where it was typed or pasted, as
// the box's own length limit would cut it.
class InputValidator final : public QValidator {
 public:
  InputValidator(std::size_t limit, QObject* parent)
      : QValidator(parent), limit_(static_cast<qsizetype>(limit)) {}
  State validate(QString& input, int& pos) const override {
    for (auto it = input.cbegin(); it != input.cend(); ++it) {
      char32_t c = it->unicode();
      if (it->isHighSurrogate() && it + 1 != input.cend() && (it + 1)->isLowSurrogate()) {
        c = QChar::surrogateToUcs4(*it, *(it + 1));
        ++it;
      }
      if (!QChar::isPrint(c)) return Invalid;
    }
    QString normal = input.normalized(QString::NormalizationForm_C);
    if (normal != input) {
      const QString before = input.left(pos).normalized(QString::NormalizationForm_C);
      input = std::move(normal);
      pos = static_cast<int>(std::min(before.size(), input.size()));
    }
    qsizetype excess = CodePoints(input) - limit_;
    while (excess > 0 && pos > 0) {
      const qsizetype width =
          pos > 1 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate() ? 2 : 1;
      input.remove(pos - width, width);
      pos -= static_cast<int>(width);
      --excess;
    }
    return excess > 0 ? Invalid : Acceptable;
  }

 private:
  qsizetype limit_;
};

// Characters the logic counts for a widget text: a line break is CR LF there.
std::size_t LogicLength(const QString& text) {
  return static_cast<std::size_t>(CodePoints(text) + text.count(QLatin1Char('\n')));
}

// The view's text as it holds it. toPlainText() would turn a no-break space
// (which the input box accepts) into a plain space, so the view would never
// seem to show what the logic gave it.
QString ViewText(const QPlainTextEdit& view) {
  QString text = view.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));  // Shift+Enter
  return text;
}

// Notes when a window is told that (part of) it is exposed and must be drawn.
class ExposeWatch final : public QObject {
 public:
  explicit ExposeWatch(QWindow* window) : window_(window) { window_->installEventFilter(this); }
  ~ExposeWatch() override { window_->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose) seen = true;
    return false;
  }
  bool seen = false;

 private:
  QWindow* window_;
};

// FileDialog: Qt's own file dialog, choosing what its file-name box says.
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
// It leaves to the dialog a box with nothing in it, "..", a name with a
// wildcard or a "~", or several quoted names; and to the completer an Enter on
// a name that is neither a folder nor a file to open or save (a name half
// typed, say), which closes the list.
class FileDialog final : public QFileDialog {
 public:
  FileDialog(QWidget* parent, const QString& title, const QString& folder, bool save)
      : QFileDialog(parent, title, folder), save_(save) {
    setNameFilter(QStringLiteral("Text (*.txt)"));
    setAcceptMode(save ? AcceptSave : AcceptOpen);
    setFileMode(save ? AnyFile : ExistingFile);
    nameBox_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The completer filters its list's keys itself; a filter installed after
    // its own sees them first.
    if (nameBox_ != nullptr && nameBox_->completer() != nullptr) {
      list_ = nameBox_->completer()->popup();
      list_->installEventFilter(this);
    }
  }

  // Does now what showing the dialog would do first: styles it, lays it out,
  // and makes its window on the screen's side, still unmapped. Only for this
  // top-level window: asking for the window ID instead would make every
  // control of the main window a window of its own.
  void MakeReady() {
    ensurePolished();
    adjustSize();
    create();
  }

 protected:
  void accept() override {
    // selectFile drops whatever else the file list has selected.
    const QString typed = Typed();
    if (!typed.isEmpty()) selectFile(typed);
    QFileDialog::accept();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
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

 private:
  // The absolute path the file-name box names, or empty when the dialog
  // should read the box itself.
  QString Typed() const {
    const QString text = nameBox_ != nullptr ? nameBox_->text() : QString();
    if (text.isEmpty() || text == QLatin1String("..") || text.startsWith(QLatin1Char('~')) ||
        text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) ||
        text.contains(QLatin1Char('"'))) {
      return {};
    }
    return QDir::cleanPath(directory().absoluteFilePath(text));
  }

  const bool save_;
  QLineEdit* nameBox_ = nullptr;
  QAbstractItemView* list_ = nullptr;
};

}  // namespace

QString ToWidgetText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return out;
}

std::string FromWidgetText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::string out;
  out.reserve(static_cast<std::size_t>(bytes.size()));
  for (char ch : bytes) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

QtHost::QtHost(const QtWidgets& widgets, QString wordListFolder)
    : widgets_(widgets), wordListFolder_(std::move(wordListFolder)) {
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const auto c = static_cast<Control>(i);
    if (widgets_[c] != nullptr) Attach(c, widgets_[c]);
  }
  widgets_.window->installEventFilter(this);

  prepare_.setSingleShot(true);
  prepare_.setInterval(30);
  connect(&prepare_, &QTimer::timeout, this, [this] { PrepareDialogs(); });

  tmrStats_.setInterval(1000);
  connect(&tmrStats_, &QTimer::timeout, this, [this] {
    UserTimer();
    Sync();
  });
  // Whatever a handler changed shows as soon as the program waits for the user.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Sync(); });
  }
  Sync();
}

QtHost::~QtHost() {
  widgets_.window->removeEventFilter(this);
}

void QtHost::Attach(Control c, QWidget* widget) {
  if (c == Control::txtInput) {
    input_ = qobject_cast<QLineEdit*>(widget);
    // The validator counts the characters: the box's own limit counts UTF-16
    // units, and a letter and its combining mark before they are joined.
    input_->setValidator(new InputValidator(State(c).maxLength, input_));
    // textEdited comes from the user only, never from setText.
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
      UserEdit(Control::txtInput, text.toUtf8().toStdString());
      Sync();
    });
  } else if (c == Control::txtOutput) {
    output_ = qobject_cast<QPlainTextEdit*>(widget);
    connect(output_, &QPlainTextEdit::textChanged, this, [this] { OutputEdited(); });
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    // clicked comes from the user (or a click() on their behalf), never from setChecked.
    connect(box, &QCheckBox::clicked, this, [this, c](bool checked) {
      const std::int32_t value = checked ? 1 : 0;
      UserCheck(c, value);
      // A box the logic disabled since the last sync refuses the tick: show its value again.
      if (Value(c) != value) state(c).dirty = true;
      Sync();
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    connect(button, &QAbstractButton::clicked, this, [this, c] {
      // The click is served with whatever else was waiting: the work it starts
      // owes the next round of events a frame from here. Serving them again at
      // its first pump would only draw the window twice within a frame.
      lastEvents_ = std::chrono::steady_clock::now();
      UserClick(c);
      Sync();
    });
  }
}

void QtHost::OutputEdited() {
  if (syncing_) return;
  QString now = ViewText(*output_);
  const std::size_t limit = State(Control::txtOutput).maxLength;
  std::size_t length = LogicLength(now);
  if (length > limit) {
    // The box refuses what does not fit, like typing past its limit: cut the
    // end of what the user just typed or pasted (the part of the text that
    // differs from what it showed before).
    const QString& before = outputShown_;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), now.size());
    while (prefix < shorter && before[prefix] == now[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
      ++suffix;
    }
    // Steps back from `last` over as many characters as must go.
    auto cutFrom = [&](qsizetype last, qsizetype floor) {
      std::size_t left = length;
      qsizetype cut = last;
      while (left > limit && cut > floor) {
        --cut;
        // A character outside the Basic Multilingual Plane goes whole.
        if (now[cut].isLowSurrogate() && cut > floor && now[cut - 1].isHighSurrogate()) --cut;
        left -= now[cut] == QLatin1Char('\n') ? 2 : 1;
      }
      return left > limit ? qsizetype{-1} : cut;
    };
    qsizetype end = now.size() - suffix;
    qsizetype cut = cutFrom(end, prefix);
    if (cut < 0) {  // more than the edit inserted: cut the end of the text instead
      end = now.size();
      cut = cutFrom(end, 0);
    }
    syncing_ = true;
    QTextCursor cursor(output_->document());
    cursor.joinPreviousEditBlock();  // one undo step with the edit it trims
    cursor.setPosition(static_cast<int>(cut));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    syncing_ = false;
    now = ViewText(*output_);
  }
  outputShown_ = now;
  UserEdit(Control::txtOutput, FromWidgetText(now));
  Sync();
}

void QtHost::Sync() {
  if (syncing_) return;
  syncing_ = true;
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const auto c = static_cast<Control>(i);
    if (State(c).dirty) Apply(c);
  }
  if (busyDirty_) {
    // The window's own pointer only: the controls that carry their own keep it.
    if (Busy()) {
      widgets_.window->setCursor(Qt::WaitCursor);
    } else {
      widgets_.window->unsetCursor();
    }
  }
  ClearDirty();
  syncing_ = false;
}

void QtHost::Apply(Control c) {
  const ControlState& s = State(c);
  if (c == Control::tmrStats) {
    if (s.enabled && !tmrStats_.isActive()) tmrStats_.start();
    if (!s.enabled) tmrStats_.stop();
    return;
  }
  QWidget* widget = widgets_[c];
  if (widget == nullptr) return;
  widget->setEnabled(s.enabled);
  if (c == Control::txtInput) {
    const QString text = ToWidgetText(s.text);
    if (input_->text() != text) input_->setText(text);
  } else if (c == Control::txtOutput) {
    // A search appends to the mirror many times between two syncs, then cuts
    // the last line break: the widget takes the difference in one edit, so it
    // lays out only what is new instead of the whole text again.
    const QString text = ToWidgetText(s.text);
    if (outputShown_ != text) {
      // The program's changes are not the user's edits to undo, and keeping
      // them would copy every word shown into the undo history: as replacing
      // the whole text does, they start the history afresh.
      QTextDocument& document = *output_->document();
      document.setUndoRedoEnabled(false);
      if (!outputShown_.isEmpty() && text.startsWith(outputShown_)) {
        QTextCursor cursor(output_->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text.mid(outputShown_.size()));
      } else if (!text.isEmpty() && outputShown_.startsWith(text)) {
        QTextCursor cursor(output_->document());
        cursor.setPosition(static_cast<int>(text.size()));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
      } else {
        output_->setPlainText(text);
      }
      document.setUndoRedoEnabled(true);
      outputShown_ = ViewText(*output_);
    }
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToWidgetText(s.text));
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    box->setChecked(s.value != 0);
  }
}

void QtHost::Pump() {
  nextPump_ = pumps_ + kClockStride;
  if (std::chrono::steady_clock::now() - lastEvents_ < kFrame) return;
  ++eventRounds_;
  Sync();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Measured from the end, so a slow handler still leaves the work a frame.
  lastEvents_ = std::chrono::steady_clock::now();
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widgets_.window && event->type() == QEvent::Close) {
    // Closing is the logic's decision: Unload ends the program at once.
    event->ignore();
    UserClose();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QString QtHost::DialogFolder(bool save) const {
  QString folder = save ? saveFolder_ : openFolder_;
  if (folder.isEmpty() || !QDir(folder).exists()) {
    folder =
        save ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : wordListFolder_;
  }
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir::cleanPath(folder);
}

std::unique_ptr<QFileDialog> QtHost::MakeDialog(bool save) const {
  return std::make_unique<FileDialog>(
      widgets_.window, save ? QStringLiteral("Save Output") : QStringLiteral("Load Dictionary"),
      DialogFolder(save), save);
}

void QtHost::PrepareDialogs() {
  // Making a dialog takes a few tens of milliseconds: never inside the work's
  // rounds of events, nor under another dialog.
  if (Busy() || QApplication::activeModalWidget() != nullptr) {
    prepare_.start();
    return;
  }
  // The other kind first: a list loaded is most often followed by a save.
  for (const bool save : {!lastSave_, lastSave_}) {
    std::unique_ptr<QFileDialog>& ready = ready_[save ? 1 : 0];
    if (ready) continue;
    ready = MakeDialog(save);
    static_cast<FileDialog*>(ready.get())->MakeReady();
    // One at a time, so the user waits for one at most.
    prepare_.start();
    return;
  }
}

std::string QtHost::RunDialog(bool save) {
  // A dialog kept from one opening to the next keeps its file-name completer
  // and whatever it was doing when the dialog closed: a folder it was still
  // reading could bring its completion list up over the window afterwards, and
  // the next opening started from what the last one left. A new dialog starts
  // clean, and destroying it takes its completer and list with it. One made
  // ahead has never been shown, and serves if it is still in the right folder.
  std::unique_ptr<QFileDialog> dialog = std::move(ready_[save ? 1 : 0]);
  if (!dialog || QDir::cleanPath(dialog->directory().absolutePath()) != DialogFolder(save)) {
    dialog = MakeDialog(save);
  }
  const int answer = dialog->exec();
  closedDialog_ = dialog->frameGeometry();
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

std::string QtHost::OpenDialog() {
  return RunDialog(false);
}

std::string QtHost::SaveDialog() {
  return RunDialog(true);
}

void QtHost::Redraw() {
  Sync();
  // A dialog that covered the window leaves its image there until the window
  // manager has taken its frame away and the uncovered part is drawn again,
  // which happens when the window is told it is exposed. Until then (for a
  // moment at most) serve everything but the user's input, which waits.
  QWindow* window = widgets_.window->windowHandle();
  if (window != nullptr && closedDialog_.intersects(widgets_.window->frameGeometry())) {
    ExposeWatch watch(window);
    QElapsedTimer waited;
    waited.start();
    while (!watch.seen && waited.elapsed() < kDialogGone.count()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!watch.seen) QThread::msleep(1);
    }
  }
  closedDialog_ = {};
  // Sends what is still queued for the screen, the busy pointer among it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

double QtHost::Clock() {
  return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void QtHost::ShowError(std::string_view message) {
  // Messages name files, and file names are in the system's encoding.
  QMessageBox::critical(
      widgets_.window, widgets_.window->windowTitle(),
      QString::fromLocal8Bit(message.data(), static_cast<qsizetype>(message.size())));
}

void QtHost::End() {
  // At once, from however deep in a search or a load: nothing below this call
  // has anything left to save, and unwinding it would only cost time.
  std::fflush(nullptr);
  std::_Exit(0);
}
