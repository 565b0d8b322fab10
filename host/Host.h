#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// The controls the logic talks to, under the names the window gives them.
// Frames and caption-only labels never change, so the logic has no names for
// them; the footer (Label8) says what just happened and what to do next.
enum class Control : std::uint8_t {
  txtInput,
  txtOutput,
  lblPotential,
  lblNumDictWords,
  lblFound,
  lblComplete,
  lblElapsed,
  lblRemaining,
  lblWPS,
  btnFind,
  btnStop,
  btnReset,
  btnLoadDict,
  btnSaveOutput,
  chkSpell,
  chkShort,
  chkText,
  Label8,
  tmrStats,
};
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::tmrStats) + 1;

bool IsCheckBox(Control c);

// The text boxes' own limits, in characters (not bytes): an input word of ten
// letters, and the classic edit control's 10,000 characters for the output view.
inline constexpr std::size_t kInputLimit = 10;
inline constexpr std::size_t kOutputLimit = 10000;

// Receives the user's actions. frmMain implements it; the host calls it from its
// event pump (or from the toolkit's own loop when idle).
class Events {
 public:
  virtual ~Events() = default;
  virtual void Click(Control c) = 0;   // push buttons and check boxes
  virtual void Change(Control c) = 0;  // text boxes, after every edit
  virtual void Timer() = 0;            // tmrStats
  // A text box refused what the user typed or pasted past its limit.
  virtual void Refused(Control c) = 0;
  virtual void Unload() = 0;  // the window is being closed
};

// One control's state as the logic sees it.
struct ControlState {
  std::string text;       // text of a text box or caption of a label, UTF-8
  std::size_t chars = 0;  // characters in `text`, which the limits count
  bool enabled = true;
  std::int32_t value = 0;  // check boxes: 0 clear, 1 ticked
  std::size_t maxLength = std::numeric_limits<std::size_t>::max();
  bool dirty = true;  // changed since the adaptor last copied it to the screen
  // A number given by SetNumber whose decimal text is not written yet.
  bool numberPending = false;
  std::int64_t number = 0;
};

// Host: everything the logic needs from the window system, and nothing more.
//
// It keeps a plain mirror of the controls' state. The logic reads and writes only
// the mirror; an adaptor copies the mirror to real widgets when it pumps events,
// and copies the user's edits back. Reads never come from widgets, so the logic's
// view stays consistent and a write costs a string assignment.
//
// It does not know what the controls mean: frmMain decides that. It does not own
// any search state. The outside world (event pump, clock, dialogs, cursor, error
// messages, ending the program) is virtual so tests can script it.
class Host {
 public:
  Host();
  virtual ~Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void Bind(Events* events) { events_ = events; }

  // --- the mirror -------------------------------------------------------
  const std::string& Text(Control c) const { return state(c).text; }
  // Sets a text box's text or a label's caption; text past the box's limit is
  // dropped, never part of a character.
  void SetText(Control c, std::string_view text);
  // Sets a label's caption to `value` in decimal. A search does this millions
  // of times between two looks at the screen, so the text is written only
  // when it is read (Text, State), which the adaptor does when it syncs.
  void SetNumber(Control c, std::int64_t value) {
    ControlState& s = state(c);
    s.number = value;
    s.numberPending = true;
    s.dirty = true;
  }
  // Appends `text` and a line break (CR LF) to a text box, each cut at the
  // box's limit as SetText cuts, with one comparison once the box is full.
  void AppendLine(Control c, std::string_view text) {
    ControlState& s = state(c);
    if (s.chars < s.maxLength) AppendLineSlow(s, text);
  }
  bool Enabled(Control c) const { return state(c).enabled; }
  void SetEnabled(Control c, bool on);
  std::int32_t Value(Control c) const { return state(c).value; }
  bool Busy() const { return busy_; }
  void SetBusy(bool busy);

  const ControlState& State(Control c) const { return state(c); }

  // --- the outside world ------------------------------------------------
  // Serves pending events. Called millions of times by a search, so the common
  // case is a counter; Pump() runs only when the adaptor asks for it.
  void DoEvents() {
    if (++pumps_ >= nextPump_) Pump();
  }
  std::uint64_t PumpCalls() const { return pumps_; }

  // Shows the open dialog and returns the chosen file name; empty when cancelled.
  virtual std::string OpenDialog() = 0;
  // Shows the save dialog and returns the chosen file name; empty when cancelled.
  virtual std::string SaveDialog() = 0;
  // Puts the window on screen as the mirror has it now, before work that serves
  // no events (a dialog just closed leaves its image until then). Keys and
  // clicks wait until events are next served, so nothing the user does cuts
  // into the caller's work; closing the window still ends the program at once.
  virtual void Redraw() = 0;
  // Time of day: seconds since midnight, with a fraction.
  virtual double Clock() = 0;
  // Tells the user something went wrong.
  virtual void ShowError(std::string_view message) = 0;
  // Ends the program at once, abandoning any work further down the stack.
  [[noreturn]] virtual void End() = 0;

  // --- the user's side: adaptors and test scripts call these ------------
  // A click: ticks or clears a check box, then raises Click. A disabled control
  // raises nothing.
  void UserClick(Control c);
  // A check box whose widget has already taken the new value: records it, then
  // raises Click.
  void UserCheck(Control c, std::int32_t value);
  // The user sets a text box's text (typing, pasting): raises Change, then
  // Refused if the text is longer than the box takes (the rest is dropped).
  void UserEdit(Control c, std::string_view text);
  // A text box that keeps to its limit itself refused what the user typed.
  void UserRefused(Control c);
  void UserTimer();
  void UserClose();

 protected:
  // Really serve events. Adaptors set nextPump_ to the call count at which they
  // want to be called again.
  virtual void Pump() = 0;
  ControlState& state(Control c) { return controls_[static_cast<std::size_t>(c)]; }
  // Reading gives the text of a pending number (see SetNumber).
  const ControlState& state(Control c) const {
    const ControlState& s = controls_[static_cast<std::size_t>(c)];
    if (s.numberPending) WriteNumber(c);
    return s;
  }
  void ClearDirty();

  std::uint64_t pumps_ = 0;
  std::uint64_t nextPump_ = 1;
  bool busyDirty_ = true;
  Events* events_ = nullptr;

 private:
  // Sets the text to as much of `text` as fits the control's limit.
  static void Assign(ControlState& s, std::string_view text);
  void AppendSlow(ControlState& s, std::string_view text);
  void AppendLineSlow(ControlState& s, std::string_view text);
  void WriteNumber(Control c) const;

  // Mutable for WriteNumber only: writing out a pending number changes no
  // state the logic can see.
  mutable std::array<ControlState, kControlCount> controls_;
  bool busy_ = false;
};
