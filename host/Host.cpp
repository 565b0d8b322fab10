/*
 * Keeps the mirror of every control and the rules for changing it: text cut to a control's
 * character limit, numbers written out only when read, and dirty marks that tell the adaptor what
 * to copy to the screen. The logic's writes mark a control dirty; user edits go through the same
 * Assign without the mark, because the widget already shows them. User actions reach the bound
 * Events only after Bind, and raise nothing before it.
 */
#include "host/Host.h"

#include <algorithm>
#include <charconv>

#include "text/Unicode.h"

bool IsCheckBox(Control c) {
  return c == Control::chkSpell || c == Control::chkShort || c == Control::chkText;
}

Host::Host() {
  // The window's initial values.
  state(Control::txtInput).maxLength = kInputLimit;
  state(Control::txtOutput).maxLength = kOutputLimit;
  for (Control c :
       {Control::lblPotential, Control::lblNumDictWords, Control::lblFound, Control::lblWPS}) {
    state(c).text = "0";
    state(c).chars = 1;
  }
  for (auto [c, caption] :
       {std::pair{Control::lblComplete, "0%"}, std::pair{Control::lblElapsed, "0:00:00"},
        std::pair{Control::lblRemaining, "0:00:00"}}) {
    state(c).text = caption;
    // These captions are ASCII, so their byte count is also their character count.
    state(c).chars = state(c).text.size();
  }
  state(Control::chkText).value = 1;
  // The stats timer starts stopped, so UserTimer raises nothing until the logic enables it.
  state(Control::tmrStats).enabled = false;
}

namespace {

// Up to `room` characters of `text`: their bytes and how many they are.
std::pair<std::size_t, std::size_t> Fit(std::string_view text, std::size_t room) {
  // One byte is at least one character: text no longer than the room fits whole.
  if (text.size() <= room) return {text.size(), text::CountChars(text)};
  const std::size_t bytes = text::PrefixBytes(text, room);
  return {bytes, text::CountChars(text.substr(0, bytes))};
}

}  // namespace

void Host::Assign(ControlState& s, std::string_view text) {
  const auto [bytes, chars] = Fit(text, s.maxLength);
  s.text.assign(text.substr(0, bytes));
  s.chars = chars;
  // Clearing the flag keeps a later read from overwriting this text with an older pending number.
  s.numberPending = false;
}

void Host::SetText(Control c, std::string_view text) {
  ControlState& s = state(c);
  Assign(s, text);
  s.dirty = true;
}

void Host::WriteNumber(Control c) const {
  ControlState& s = controls_[static_cast<std::size_t>(c)];
  char digits[24];
  // 24 bytes hold any int64 in decimal (at most 20 characters with the sign), so to_chars cannot
  // run out of room.
  const auto end = std::to_chars(digits, digits + sizeof digits, s.number).ptr;
  s.text.assign(digits, static_cast<std::size_t>(end - digits));
  // Digits and the minus sign are ASCII, so bytes equal characters.
  s.chars = s.text.size();
  s.numberPending = false;
}

void Host::AppendSlow(ControlState& s, std::string_view text) {
  // The room left is the limit less the characters held; AppendLine calls this only while chars <
  // maxLength, so it cannot wrap below zero.
  const auto [bytes, chars] = Fit(text, s.maxLength - s.chars);
  s.text.append(text.substr(0, bytes));
  s.chars += chars;
  s.dirty = true;
}

void Host::AppendLineSlow(ControlState& s, std::string_view text) {
  if (!text.empty()) AppendSlow(s, text);
  if (s.chars < s.maxLength) AppendSlow(s, "\r\n");
}

void Host::SetEnabled(Control c, bool on) {
  ControlState& s = state(c);
  // An unchanged value leaves the control clean, so the next sync does not touch its widget.
  if (s.enabled == on) return;
  s.enabled = on;
  s.dirty = true;
}

void Host::SetBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  busyDirty_ = true;
}

void Host::ClearDirty() {
  for (ControlState& s : controls_) s.dirty = false;
  busyDirty_ = false;
}

void Host::UserClick(Control c) {
  ControlState& s = state(c);
  if (!s.enabled || events_ == nullptr) return;
  // The check box flips before Click, so the handler reads its new value.
  if (IsCheckBox(c)) s.value = s.value != 0 ? 0 : 1;
  events_->Click(c);
}

void Host::UserCheck(Control c, std::int32_t value) {
  ControlState& s = state(c);
  if (!s.enabled || events_ == nullptr) return;
  s.value = value;
  events_->Click(c);
}

void Host::UserEdit(Control c, std::string_view text) {
  // The widget shows the edit already: the mirror takes it without marking
  // the control for the next sync.
  ControlState& s = state(c);
  Assign(s, text);
  if (events_ == nullptr) return;
  events_->Change(c);
  // Assign kept only what fits, so a mirror shorter than the edit means part of it was refused.
  if (s.text.size() < text.size()) UserRefused(c);
}

void Host::UserRefused(Control c) {
  if (events_ != nullptr) events_->Refused(c);
}

void Host::UserTimer() {
  if (state(Control::tmrStats).enabled && events_ != nullptr) events_->Timer();
}

void Host::UserClose() {
  if (events_ != nullptr) events_->Unload();
}
