#include "app/Accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "app/FooterLabel.h"
#include "app/MainWindow.h"

namespace {

// The caption whose buddy `value` is, if any.
QLabel* CaptionOf(const QLabel* value) {
  if (value->parentWidget() == nullptr) return nullptr;
  for (QLabel* sibling : value->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (sibling->buddy() == value) return sibling;
  }
  return nullptr;
}

// A statistics value: named with its caption, its text the value alone.
class CaptionedValue final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  CaptionedValue(QLabel* value, QLabel* caption)
      : QAccessibleWidget(value, QAccessible::StaticText), caption_(caption) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return caption_->text() + QLatin1Char(' ') + Value();
    if (t == QAccessible::Value) return Value();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // Read-only text: the value, with no selection and no caret to move.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return Value().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Value().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QString Value() const { return static_cast<QLabel*>(widget())->text(); }
  QLabel* caption_;
};

// The footer: a status line named with what it says.
class StatusLine final : public QAccessibleWidget {
 public:
  explicit StatusLine(QLabel* footer) : QAccessibleWidget(footer, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* Make(const QString& key, QObject* object) {
  if (key == QLatin1String("QLabel")) {
    if (auto* footer = dynamic_cast<FooterLabel*>(object)) return new StatusLine(footer);
    auto* label = static_cast<QLabel*>(object);
    if (QLabel* caption = CaptionOf(label)) return new CaptionedValue(label, caption);
  } else if (key == QLatin1String("QWidget")) {
    if (auto* window = dynamic_cast<MainWindow*>(object)) {
      return new QAccessibleWidget(window, QAccessible::Window);
    }
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Make);
    return true;
  }();
  (void)installed;
}
