#pragma once

// The rules for text as the widgets hold it, as plain functions and one
// validator: how the logic's UTF-8 with CR LF line breaks becomes a widget's
// text and back, how many characters the logic counts in a widget's text, what
// the input box takes, and what an edit of the output view that went past its
// limit must give up.
//
// Nothing here touches a widget or the mirror: QtHost applies these rules to
// its widgets. They count characters (code points), never UTF-16 units or bytes.

#include <QString>
#include <QStringView>
#include <QValidator>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

class QTextDocument;

// Text as the widgets hold it and as the logic holds it: UTF-8 in the logic,
// line breaks as CR LF in the logic and as single breaks in the widgets.
QString ToWidgetText(std::string_view text);
std::string FromWidgetText(const QString& text);

// Characters (code points, not UTF-16 units) in `text`.
qsizetype CodePoints(QStringView text);

// Characters the logic counts for a widget text: those of its text as the
// logic holds it (FromWidgetText), where a line break is CR LF, two.
std::size_t LogicLength(QStringView text);

// A text view's text as the document holds it, its paragraph and line
// separators as single line breaks. QPlainTextEdit::toPlainText would also turn
// a no-break space (which the input box accepts) into a plain space, so the
// view would never seem to show what the logic gave it.
QString ViewText(const QTextDocument& document);

// The part [from, to) of an edited text to take out again; nothing when `from`
// equals `to`.
struct TextCut {
  qsizetype from = 0;
  qsizetype to = 0;
  bool operator==(const TextCut&) const = default;
};

// What an edit that turned `before` into `now` must give up so that `now`
// holds at most `limit` characters as the logic counts them (LogicLength): the
// box refuses what does not fit, as typing past its limit does. That is the
// end of what the edit inserted (the part of `now` that differs from
// `before`); when that is not enough, the end of the whole text. A character
// outside the Basic Multilingual Plane goes whole. Nothing when `now` fits.
TextCut OverflowCut(QStringView before, QStringView now, std::size_t limit);

// Keeps the input box to what the logic takes as a word: printable characters
// in normal form C (so a letter typed or pasted as a base and a combining mark
// is one letter, as a word list holds it), at most `limit` of them. Text that
// would make it longer is cut at the cursor, where it was typed or pasted, as
// the box's own length limit would cut it, and `refused` is called.
class InputValidator final : public QValidator {
 public:
  InputValidator(std::size_t limit, QObject* parent, std::function<void()> refused = {})
      : QValidator(parent), limit_(static_cast<qsizetype>(limit)), refused_(std::move(refused)) {}
  State validate(QString& input, int& pos) const override;

 private:
  qsizetype limit_;
  std::function<void()> refused_;
};
