#include "host/QtHost.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTime>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "host/FooterNewsEvent.h"
#include "host/WidgetText.h"

namespace {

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

}  // namespace

QtHost::QtHost(const QtWidgets& widgets, QString wordListFolder)
    : widgets_(widgets),
      dialogs_(widgets.window, std::move(wordListFolder), [this] { return Busy(); }) {
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const auto c = static_cast<Control>(i);
    if (widgets_[c] != nullptr) Attach(c, widgets_[c]);
  }
  widgets_.window->installEventFilter(this);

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
    // What it refuses reaches the logic once the box has finished the edit.
    input_->setValidator(new InputValidator(State(c).maxLength, input_, [this] {
      QMetaObject::invokeMethod(
          this,
          [this] {
            UserRefused(Control::txtInput);
            Sync();
          },
          Qt::QueuedConnection);
    }));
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
  QString now = ViewText(*output_->document());
  const TextCut cut = OverflowCut(outputShown_, now, State(Control::txtOutput).maxLength);
  if (cut.from != cut.to) {
    syncing_ = true;
    QTextCursor cursor(output_->document());
    cursor.joinPreviousEditBlock();  // one undo step with the edit it trims
    cursor.setPosition(static_cast<int>(cut.from));
    cursor.setPosition(static_cast<int>(cut.to), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    syncing_ = false;
    now = ViewText(*output_->document());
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
    ApplyOutput(ToWidgetText(s.text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    const QString text = ToWidgetText(s.text);
    if (label->text() != text) {
      label->setText(text);
      if (c == Control::Label8) {
        QEvent news(FooterNewsEvent());
        QCoreApplication::sendEvent(label, &news);
      }
    }
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    box->setChecked(s.value != 0);
  }
}

void QtHost::ApplyOutput(const QString& text) {
  if (outputShown_ == text) return;
  // A search appends to the mirror many times between two syncs, then cuts
  // the last line break: the widget takes the difference in one edit, so it
  // lays out only what is new instead of the whole text again. The program's
  // changes are not the user's edits to undo, and keeping them would copy
  // every word shown into the undo history: as replacing the whole text does,
  // they start the history afresh.
  QTextDocument& document = *output_->document();
  document.setUndoRedoEnabled(false);
  if (!outputShown_.isEmpty() && text.startsWith(outputShown_)) {
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text.mid(outputShown_.size()));
  } else if (!text.isEmpty() && outputShown_.startsWith(text)) {
    QTextCursor cursor(&document);
    cursor.setPosition(static_cast<int>(text.size()));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  } else {
    output_->setPlainText(text);
  }
  document.setUndoRedoEnabled(true);
  outputShown_ = ViewText(document);
}

void QtHost::Pump() {
  nextPump_ = pumps_ + kClockStride;
  if (std::chrono::steady_clock::now() - lastEvents_ < kFrame) return;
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

std::string QtHost::OpenDialog() {
  return dialogs_.Run(false);
}

std::string QtHost::SaveDialog() {
  return dialogs_.Run(true);
}

void QtHost::Redraw() {
  Sync();
  // A dialog that covered the window leaves its image there until the window
  // manager has taken its frame away and the uncovered part is drawn again,
  // which happens when the window is told it is exposed. Until then (for a
  // moment at most) serve everything but the user's input, which waits.
  QWindow* window = widgets_.window->windowHandle();
  const QRect closed = dialogs_.TakeClosedFrame();
  if (window != nullptr && closed.intersects(widgets_.window->frameGeometry())) {
    ExposeWatch watch(window);
    QElapsedTimer waited;
    waited.start();
    while (!watch.seen && waited.elapsed() < kDialogGone.count()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!watch.seen) QThread::msleep(1);
    }
  }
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
