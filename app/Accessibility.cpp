/*
 * Installs one accessibility factory that gives chosen objects their own accessible form, and
 * returns null for every other object so that Qt's defaults apply. A footer label becomes a status
 * line. A label that a sibling caption has as its buddy becomes a captioned value. A FooterNotice
 * becomes a notification, and the MainWindow becomes a window. The status line and the notice
 * point at each other: the footer lists the notice as its only child, and the notice names the
 * footer's interface as its parent. Every text is read from its widget when asked, so nothing goes
 * stale.
 */
#include "app/Accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QLabel>

#include "app/FooterLabel.h"
#include "app/FooterNotice.h"
#include "app/MainWindow.h"

namespace {

// The caption whose buddy `value` is, if any.
QLabel* CaptionOf(const QLabel* value) {
  // A label with no parent has no siblings that could caption it.
  if (value->parentWidget() == nullptr) return nullptr;
  // Only direct children of the same parent are searched, so a caption in another group box does
  // not count; the first match wins.
  for (QLabel* sibling : value->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (sibling->buddy() == value) return sibling;
  }
  return nullptr;
}

// A statistics value: named with the value, labelled by its caption (the
// relation QAccessibleWidget finds from the caption's buddy).
class CaptionedValue final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CaptionedValue(QLabel* value) : QAccessibleWidget(value, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    // Name and Value are both the label's text alone, so the caption is not heard twice; the
    // caption reaches the screen reader through the labelled-by relation instead.
    if (t == QAccessible::Name || t == QAccessible::Value) return Value();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // Offering the text interface lets a screen reader read the value by character or word.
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
  // On "720", text(1, 3) is mid(1, 2), which gives "20".
  QString text(int start, int end) const override { return Value().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Value().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // One run covering the whole value, with no attributes in it.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  // widget() is the QLabel given to the constructor, so the cast holds.
  QString Value() const { return static_cast<QLabel*>(widget())->text(); }
};

// The footer's notice (FooterNotice), named with the line it announces.
class Notice final : public QAccessibleObject {
 public:
  explicit Notice(FooterNotice* notice) : QAccessibleObject(notice), notice_(notice) {}
  QAccessibleInterface* parent() const override {
    // This matches StatusLine::child, so walking the tree up and down gives the same objects.
    return QAccessible::queryAccessibleInterface(notice_->Footer());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? notice_->Line() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State s;
    // Invisible until Announce first shows it; after that it follows Shown each time it is asked.
    s.invisible = !notice_->Shown();
    return s;
  }
  QRect rect() const override {
    const FooterLabel* footer = notice_->Footer();
    // The notice has no area of its own, so it reports the footer's rectangle in screen
    // coordinates.
    return {footer->mapToGlobal(QPoint(0, 0)), footer->size()};
  }

 private:
  FooterNotice* notice_;
};

// The footer: a status line named with what it says, holding its notice.
class StatusLine final : public QAccessibleWidget {
 public:
  explicit StatusLine(FooterLabel* footer) : QAccessibleWidget(footer, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
  // The notice is looked up among the footer's children on each call, so the count is 1 once a
  // FooterNotice has been made for this footer, and 0 before.
  int childCount() const override { return NoticeObject() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    FooterNotice* notice = NoticeObject();
    return index == 0 && notice != nullptr ? QAccessible::queryAccessibleInterface(notice)
                                           : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The null check keeps a child with no object from matching when the footer has no notice.
    return child != nullptr && child->object() == NoticeObject() && child->object() != nullptr ? 0
                                                                                               : -1;
  }

 private:
  FooterNotice* NoticeObject() const {
    for (QObject* c : widget()->children()) {
      if (auto* notice = dynamic_cast<FooterNotice*>(c)) return notice;
    }
    return nullptr;
  }
};

// None of these classes declares Q_OBJECT, so Qt asks with their base's class name: a FooterLabel
// comes as "QLabel", a FooterNotice as "QObject" and a MainWindow as "QWidget". The dynamic_casts
// pick them out from other objects of those classes.
QAccessibleInterface* Make(const QString& key, QObject* object) {
  if (key == QLatin1String("QLabel")) {
    if (auto* footer = dynamic_cast<FooterLabel*>(object)) return new StatusLine(footer);
    auto* label = static_cast<QLabel*>(object);
    if (CaptionOf(label) != nullptr) return new CaptionedValue(label);
  } else if (key == QLatin1String("QObject")) {
    if (auto* notice = dynamic_cast<FooterNotice*>(object)) return new Notice(notice);
  } else if (key == QLatin1String("QWidget")) {
    if (auto* window = dynamic_cast<MainWindow*>(object)) {
      return new QAccessibleWidget(window, QAccessible::Window);
    }
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // The static is initialised once per program, so later calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(Make);
    return true;
  }();
  (void)installed;
}
