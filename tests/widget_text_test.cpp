// The widget-text rules (host/WidgetText.h) on their own, without widgets: the
// conversions between the logic's text and a widget's, the characters the
// limits count, the input box's validator and what an edit of the output view
// past its limit gives up.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "host/WidgetText.h"

namespace {

// Turns a UTF-8 literal into a widget string, so that rows can spell characters beyond ASCII with
// the same escapes the logic's std::string uses.
QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Each row is checked in both directions, so both conversions must be exact inverses. For example,
// "ab\r\ncd\r\n" becomes "ab\ncd\n" and comes back unchanged.
TEST(WidgetText, LogicAndWidgetTextConvertBothWays) {
  struct Row {
    const char* name;
    std::string logic;  // UTF-8, CR LF line breaks
    QString widget;
  };
  const Row rows[] = {
      {"empty", "", ""},
      {"line breaks are CR LF in the logic", "ab\r\ncd\r\n", "ab\ncd\n"},
      {"letters past ASCII", "\u00f1\u0436\U0001F600", U("\u00f1\u0436\U0001F600")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ToWidgetText(r.logic), r.widget);
    EXPECT_EQ(FromWidgetText(r.widget), r.logic);
  }
}

// CodePoints counts characters, not UTF-16 units, so "a" plus an emoji is 2, not 3. LogicLength
// also counts each line break as two, as CR LF.
TEST(WidgetText, LengthsCountCharactersAndLineBreaksAsTwo) {
  struct Row {
    const char* name;
    QString text;
    qsizetype codePoints;
    std::size_t logic;
  };
  const Row rows[] = {
      {"ASCII", "abc", 3, 3},
      {"a character outside the basic plane is one", U("a\U0001F600"), 2, 2},
      {"a line break counts two for the logic", "ab\ncd", 5, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CodePoints(r.text), r.codePoints);
    EXPECT_EQ(LogicLength(r.text), r.logic);
  }
}

// OverflowCut returns the span [from, to) of UTF-16 indices in `now` to remove so that the text
// fits the limit again. It cuts from the end of the new edit first; if the edit is smaller than
// the excess, it cuts from the end of the text instead.
TEST(WidgetText, OverflowCutTakesBackWhatDoesNotFit) {
  const QString smile = U("\U0001F600");  // two UTF-16 units, one character
  struct Row {
    const char* name;
    QString before;
    QString now;
    TextCut cut;
    QString kept;
  };
  // Paste row: the edit PQRST spans 2..7 and 13 characters is 3 too many, so 4..7 goes. Line-break
  // row: 8 + 2 + 2 = 12, so "xy" at 9..11 goes and the break stays.
  const Row rows[] = {
      {"fits: nothing to cut", "abcdefgh", "abcdefghij", {0, 0}, "abcdefghij"},
      {"typed past the limit at the end", "abcdefghij", "abcdefghijk", {10, 11}, "abcdefghij"},
      {"typed past the limit in the middle", "abcdefghij", "abcXdefghij", {3, 4}, "abcdefghij"},
      {"pasted past it: the end of the paste goes",
       "abcdefgh",
       "abPQRSTcdefgh",
       {4, 7},
       "abPQcdefgh"},
      {"a character outside the BMP at the cut goes whole",
       "abcdefgh",
       "abcdefghxy" + smile,
       {10, 12},
       "abcdefghxy"},
      {"a character outside the BMP before the cut stays",
       "abcdefgh",
       "abcdefgh" + smile + "yz",
       {11, 12},
       "abcdefgh" + smile + "y"},
      {"a line break counts two and goes whole", "abcdefghi", "abcdefghi\n", {9, 10}, "abcdefghi"},
      {"a line break before the cut counts two", "abcdefgh", "abcdefgh\nxy", {9, 11}, "abcdefgh\n"},
      {"an edit larger than the room",
       "abcdefgh",
       "ab" + QString(20, 'P') + "cdefgh",
       {4, 22},
       "abPPcdefgh"},
      {"an edit smaller than what must go: the end of the text goes",
       "abcdefghijkl",
       "abcdefghijklm",
       {10, 13},
       "abcdefghij"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const TextCut cut = OverflowCut(r.before, r.now, 10);
    EXPECT_EQ(cut.from, r.cut.from);
    EXPECT_EQ(cut.to, r.cut.to);
    QString kept = r.now;
    // The span is applied the way a caller would apply it, as UTF-16 indices; after the cut the
    // text must fit in every row.
    kept.remove(cut.from, cut.to - cut.from);
    EXPECT_EQ(kept.toStdString(), r.kept.toStdString());
    EXPECT_LE(LogicLength(kept), 10u);
  }
}

// The validator rewrites the text and cursor in place. It calls its callback only when characters
// past the limit are dropped.
TEST(WidgetText, InputValidatorKeepsAWordOfTenCharacters) {
  struct Row {
    const char* name;
    QString input;
    int pos;
    QValidator::State state;
    QString kept;
    int keptPos;
    bool refused;  // characters past the limit were dropped
  };
  // Combining row: "e" plus U+0301 composes to one character, so 11 units become 10. The cursor
  // moves from 11 to 10 and nothing is refused.
  const Row rows[] = {
      {"ten letters taken", "abcdefghij", 10, QValidator::Acceptable, "abcdefghij", 10, false},
      {"the eleventh cut where it was typed", "abcXdefghij", 4, QValidator::Acceptable,
       "abcdefghij", 3, true},
      {"a paste cut at the cursor", "abPQRSTcdefgh", 7, QValidator::Acceptable, "abPQcdefgh", 4,
       true},
      {"a combining mark joins its letter", U("abcdefghie\u0301"), 11, QValidator::Acceptable,
       U("abcdefghi\u00e9"), 10, false},
      {"a character outside the basic plane goes whole", U("abcdefghij\U0001F600"), 12,
       QValidator::Acceptable, "abcdefghij", 10, true},
      {"a control character refused", "a\tb", 3, QValidator::Invalid, "a\tb", 3, false},
  };
  // Reset before each row, so each row sees only its own refusal.
  int refusals = 0;
  InputValidator validator(10, nullptr, [&refusals] { ++refusals; });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QString input = r.input;
    int pos = r.pos;
    refusals = 0;
    EXPECT_EQ(validator.validate(input, pos), r.state);
    EXPECT_EQ(input.toStdString(), r.kept.toStdString());
    EXPECT_EQ(pos, r.keptPos);
    EXPECT_EQ(refusals, r.refused ? 1 : 0);
  }
}

}  // namespace
