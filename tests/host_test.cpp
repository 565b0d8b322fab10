/*
 * Checks the in-memory host on its own, apart from frmMain. The tests cover the controls' starting
 * values, and the length limits of the input and output boxes, which count characters and never
 * cut one in half. They also cover how numbers read back as text and which user actions reach a
 * bound Events object. Scripted actions run at a given pump count, and the dialogs answer from
 * queues. Events are seen through a Recorder passed to Bind, which logs each call in arrival
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/MemoryHost.h"
#include "text/Unicode.h"

namespace {

using C = Control;

// Appends `text` to a box as the program's own appends do: what fits of it,
// cut at the box's limit.
void Append(Host& h, Control c, std::string_view text) {
  // The box itself does the cut: the whole joined text goes to SetText, and SetText keeps only
  // what fits.
  h.SetText(c, h.Text(c) + std::string(text));
}

// Records what reaches frmMain.
struct Recorder : Events {
  // Each entry names the event and the control's number, for example "click 3", so whole vectors
  // can be compared in order.
  std::vector<std::string> seen;
  void Click(Control c) override { seen.push_back("click " + std::to_string(int(c))); }
  void Change(Control c) override { seen.push_back("change " + std::to_string(int(c))); }
  void Timer() override { seen.push_back("timer"); }
  void Unload() override { seen.push_back("unload"); }
  void Refused(Control c) override { seen.push_back("refused " + std::to_string(int(c))); }
};

TEST(Host, InitialValuesOfTheWindow) {
  MemoryHost h;
  struct Row {
    Control c;
    const char* text;
  };
  for (Row r :
       {Row{C::lblPotential, "0"}, Row{C::lblNumDictWords, "0"}, Row{C::lblFound, "0"},
        Row{C::lblComplete, "0%"}, Row{C::lblElapsed, "0:00:00"}, Row{C::lblRemaining, "0:00:00"},
        Row{C::lblWPS, "0"}, Row{C::txtInput, ""}, Row{C::txtOutput, ""}}) {
    EXPECT_EQ(h.Text(r.c), r.text) << int(r.c);
  }
  EXPECT_EQ(h.Value(C::chkText), 1);
  EXPECT_EQ(h.Value(C::chkShort), 0);
  EXPECT_EQ(h.Value(C::chkSpell), 0);
  EXPECT_FALSE(h.Enabled(C::tmrStats));
  EXPECT_TRUE(h.Enabled(C::btnFind));
}

TEST(Host, TextBoxesKeepTheirLimits) {
  MemoryHost h;
  // Both a program write and a user edit are cut to ten characters.
  h.SetText(C::txtInput, "abcdefghijkl");
  EXPECT_EQ(h.Text(C::txtInput), "abcdefghij");
  h.UserEdit(C::txtInput, "abcdefghijkl");
  EXPECT_EQ(h.Text(C::txtInput), "abcdefghij");

  // With 3 characters of room, only "abc" of "abcdef" goes in.
  h.SetText(C::txtOutput, std::string(kOutputLimit - 3, 'x'));
  Append(h, C::txtOutput, "abcdef");
  EXPECT_EQ(h.Text(C::txtOutput).size(), kOutputLimit);
  EXPECT_EQ(h.Text(C::txtOutput).substr(kOutputLimit - 4), "xabc");
  // Once the box is full, a further append leaves its length at the limit.
  Append(h, C::txtOutput, "more");
  EXPECT_EQ(h.Text(C::txtOutput).size(), kOutputLimit);
}

// The limits count characters, whatever their bytes, and a cut never falls
// inside a character.
TEST(Host, LimitsCountCharactersNotBytes) {
  MemoryHost h;
  // These are ten characters in 17 bytes, so the é typed after them is the eleventh and is
  // dropped.
  const std::string ten = "\u00f1\u0436\u20ac\U0001F600abcdef";  // 2 + 2 + 3 + 4 + 6 bytes
  h.UserEdit(C::txtInput, ten + "\u00e9");
  EXPECT_EQ(h.Text(C::txtInput), ten);
  // Eleven two-byte characters are cut to ten, which is 20 bytes.
  h.SetText(C::txtInput, "\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436");
  EXPECT_EQ(h.Text(C::txtInput), "\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436\u0436");

  h.SetText(C::txtOutput, std::string(kOutputLimit - 3, 'x'));
  // With room for three characters, three euros fit and neither the fourth nor the line break goes
  // in.
  h.AppendLine(C::txtOutput, "\u20ac\u20ac\u20ac\u20ac");
  EXPECT_EQ(h.Text(C::txtOutput), std::string(kOutputLimit - 3, 'x') + "\u20ac\u20ac\u20ac");
  Append(h, C::txtOutput, "\u00e9");
  EXPECT_EQ(text::CountChars(h.Text(C::txtOutput)), kOutputLimit);

  // With one character of room, one four-byte emoji is kept whole and the second is dropped
  // entirely.
  h.SetText(C::txtOutput, std::string(kOutputLimit - 1, 'x') + "\U0001F600\U0001F600");
  EXPECT_EQ(h.Text(C::txtOutput), std::string(kOutputLimit - 1, 'x') + "\U0001F600");
}

TEST(Host, AppendLineCutsAtTheLimitLikeTwoAppends) {
  struct Row {
    const char* name;
    std::size_t room;  // characters left in the box
    const char* word;
  };
  // The "half the break fits" row has room 1 and an empty word, so only the CR of CR LF fits in
  // either host.
  for (Row r : {Row{"both fit", 10, "abc"}, Row{"the break is cut", 4, "abc"},
                Row{"half the break fits", 1, ""}, Row{"the word is cut", 2, "abc"},
                Row{"full", 0, "abc"}}) {
    SCOPED_TRACE(r.name);
    MemoryHost one;
    MemoryHost two;
    // This leaves exactly r.room characters free in each box.
    const std::string before(kOutputLimit - r.room, 'x');
    one.SetText(C::txtOutput, before);
    two.SetText(C::txtOutput, before);
    one.AppendLine(C::txtOutput, r.word);
    Append(two, C::txtOutput, r.word);
    Append(two, C::txtOutput, "\r\n");
    EXPECT_EQ(one.Text(C::txtOutput), two.Text(C::txtOutput));
  }
}

TEST(Host, NumberShowsAsDecimalTextWhenRead) {
  MemoryHost h;
  // A number set with SetNumber is read back through Text as its decimal form.
  h.SetNumber(C::lblFound, 9864100);
  EXPECT_EQ(h.Text(C::lblFound), "9864100");
  h.SetNumber(C::lblFound, -12);
  h.SetNumber(C::lblFound, 40);  // only the last one is ever written out
  EXPECT_EQ(h.State(C::lblFound).text, "40");
  h.SetNumber(C::lblFound, 50);
  h.SetText(C::lblFound, "done");  // text set later wins
  EXPECT_EQ(h.Text(C::lblFound), "done");
}

TEST(Host, DisabledControlsRaiseNoEvents) {
  MemoryHost h;
  Recorder r;
  h.Bind(&r);
  // A click on a disabled button raises nothing, and a disabled check box also keeps its value.
  h.SetEnabled(C::btnFind, false);
  h.UserClick(C::btnFind);
  h.SetEnabled(C::chkShort, false);
  h.UserClick(C::chkShort);
  EXPECT_TRUE(r.seen.empty());
  EXPECT_EQ(h.Value(C::chkShort), 0);

  h.UserTimer();  // the timer is off
  EXPECT_TRUE(r.seen.empty());
  // Once the timer is enabled, a single tick reaches the bound Events object as exactly one
  // "timer" entry.
  h.SetEnabled(C::tmrStats, true);
  h.UserTimer();
  EXPECT_EQ(r.seen, std::vector<std::string>{"timer"});
}

// An edit longer than the box takes is cut to the limit, then refused: the
// logic hears of the change and of the letters dropped.
TEST(Host, AnEditPastTheLimitIsRefused) {
  const std::string change = "change " + std::to_string(int(C::txtInput));
  const std::string refused = "refused " + std::to_string(int(C::txtInput));
  struct Row {
    const char* name;
    std::string typed;
    std::vector<std::string> heard;
  };
  // The text ends as ten letters in every row. Only an edit past ten characters adds "refused"
  // after the change, including one whose eleventh character takes two bytes.
  const Row rows[] = {
      {"ten letters", "abcdefghij", {change}},
      {"an eleventh letter", "abcdefghijk", {change, refused}},
      {"an eleventh letter past ASCII", "abcdefghij\u00e9", {change, refused}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryHost h;
    Recorder r;
    h.Bind(&r);
    h.UserEdit(C::txtInput, row.typed);
    EXPECT_EQ(r.seen, row.heard);
    EXPECT_EQ(h.Text(C::txtInput), "abcdefghij");
  }
}

// Each click toggles the box, from 1 to 0 and back to 1, and raises one event, which makes two
// entries.
TEST(Host, CheckBoxClickTogglesThenRaisesClick) {
  MemoryHost h;
  Recorder r;
  h.Bind(&r);
  h.UserClick(C::chkText);
  EXPECT_EQ(h.Value(C::chkText), 0);
  h.UserClick(C::chkText);
  EXPECT_EQ(h.Value(C::chkText), 1);
  EXPECT_EQ(r.seen.size(), 2u);
}

TEST(MemoryHost, RunsScriptedActionsAtTheirPump) {
  MemoryHost h;
  std::vector<std::uint64_t> ran;
  // The action at pump 5 schedules another at pump 7, and that one still runs within the ten
  // DoEvents calls.
  h.At(3, [&](MemoryHost& m) { ran.push_back(m.PumpCalls()); });
  h.At(5, [&](MemoryHost& m) {
    ran.push_back(m.PumpCalls());
    m.At(7, [&](MemoryHost& m2) { ran.push_back(m2.PumpCalls()); });
  });
  for (int i = 0; i < 10; ++i) h.DoEvents();
  EXPECT_EQ(ran, (std::vector<std::uint64_t>{3, 5, 7}));
  EXPECT_EQ(h.PumpCalls(), 10u);
}

TEST(MemoryHost, DialogsAnswerInOrderThenCancel) {
  MemoryHost h;
  // Answers are used in order. When none is left, either dialog returns "", which stands for a
  // cancelled dialog.
  h.openAnswers = {"a.txt"};
  EXPECT_EQ(h.OpenDialog(), "a.txt");
  EXPECT_EQ(h.OpenDialog(), "");
  EXPECT_EQ(h.SaveDialog(), "");
}

}  // namespace
