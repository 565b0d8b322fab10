/*
 * Converts text between the logic's UTF-8 with CR LF breaks and the widgets' QString with single
 * breaks, and counts characters as each side does. OverflowCut finds what an edit inserted by
 * matching the common start and end, then steps back through it until LogicLength fits.
 * InputValidator refuses unprintable input, composes the rest to form C and trims excess before
 * the cursor.
 */
#include "host/WidgetText.h"

#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "text/Unicode.h"

QString ToWidgetText(std::string_view text) {
  QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Only CR LF pairs become single breaks; a lone CR stays.
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return out;
}

std::string FromWidgetText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::string out;
  out.reserve(static_cast<std::size_t>(bytes.size()));
  for (char ch : bytes) {
    // Each LF gets a CR before it. Working byte by byte is exact because no multibyte UTF-8
    // sequence contains the LF byte.
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

qsizetype CodePoints(QStringView text) {
  qsizetype n = text.size();
  // Each low surrogate takes one off the UTF-16 length, so "a😀" (3 units) gives 2.
  for (QChar ch : text) n -= ch.isLowSurrogate() ? 1 : 0;
  return n;
}

std::size_t LogicLength(QStringView text) {
  return text::CountChars(FromWidgetText(text.toString()));
}

QString ViewText(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));  // Shift+Enter
  return text;
}

TextCut OverflowCut(QStringView before, QStringView now, std::size_t limit) {
  const std::size_t length = LogicLength(now);
  if (length <= limit) return {};
  // The edit is what lies between the longest common start and end.
  qsizetype prefix = 0;
  const qsizetype shorter = std::min(before.size(), now.size());
  while (prefix < shorter && before[prefix] == now[prefix]) ++prefix;
  qsizetype suffix = 0;
  // Bounding by shorter - prefix keeps the common end from overlapping the common start: before
  // "aa", now "aaa" gives prefix 2, suffix 0, edit [2, 3).
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
    ++suffix;
  }
  // Steps back from `last` over as many characters as must go, no further
  // than `floor`; -1 if that is not enough.
  auto cutFrom = [&](qsizetype last, qsizetype floor) {
    std::size_t left = length;
    qsizetype cut = last;
    while (left > limit && cut > floor) {
      const qsizetype after = cut--;
      if (now[cut].isLowSurrogate() && cut > floor && now[cut - 1].isHighSurrogate()) --cut;
      // Each step subtracts the logic length of what it removes, so one line break frees two.
      left -= LogicLength(now.sliced(cut, after - cut));
    }
    return left > limit ? qsizetype{-1} : cut;
  };
  const qsizetype end = now.size() - suffix;
  const qsizetype cut = cutFrom(end, prefix);
  if (cut >= 0) return {cut, end};
  // More than the edit inserted: the end of the text goes instead.
  return {cutFrom(now.size(), 0), now.size()};
}

QValidator::State InputValidator::validate(QString& input, int& pos) const {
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
    // The cursor goes after the composed text that preceded it, clamped to the new length.
    const QString before = input.left(pos).normalized(QString::NormalizationForm_C);
    input = std::move(normal);
    pos = static_cast<int>(std::min(before.size(), input.size()));
  }
  qsizetype excess = CodePoints(input) - limit_;
  if (excess > 0 && refused_) refused_();
  // Characters go from just before the cursor, a surrogate pair as one. Excess left when the
  // cursor reaches 0 makes the input Invalid.
  while (excess > 0 && pos > 0) {
    const qsizetype width =
        pos > 1 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate() ? 2 : 1;
    input.remove(pos - width, width);
    pos -= static_cast<int>(width);
    --excess;
  }
  return excess > 0 ? Invalid : Acceptable;
}
