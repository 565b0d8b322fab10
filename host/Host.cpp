#include "host/Host.h"

#include <algorithm>
#include <charconv>

bool IsCheckBox(Control c) {
  return c == Control::chkSpell || c == Control::chkShort || c == Control::chkText;
}

bool IsTextBox(Control c) {
  return c == Control::txtInput || c == Control::txtOutput;
}

Host::Host() {
  // The window's initial values.
  state(Control::txtInput).maxLength = kInputLimit;
  state(Control::txtOutput).maxLength = kOutputLimit;
  for (Control c :
       {Control::lblPotential, Control::lblNumDictWords, Control::lblFound, Control::lblWPS}) {
    state(c).text = "0";
  }
  state(Control::lblComplete).text = "0%";
  state(Control::lblElapsed).text = "0:00:00";
  state(Control::lblRemaining).text = "0:00:00";
  state(Control::chkText).value = 1;
  state(Control::tmrStats).enabled = false;
}

void Host::SetText(Control c, std::string_view text) {
  ControlState& s = state(c);
  s.text.assign(text.substr(0, std::min(text.size(), s.maxLength)));
  s.numberPending = false;
  s.dirty = true;
}

void Host::WriteNumber(Control c) const {
  ControlState& s = controls_[static_cast<std::size_t>(c)];
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, s.number).ptr;
  s.text.assign(digits, static_cast<std::size_t>(end - digits));
  s.numberPending = false;
}

void Host::AppendSlow(ControlState& s, std::string_view text) {
  s.text.append(text.substr(0, std::min(text.size(), s.maxLength - s.text.size())));
  s.dirty = true;
}

void Host::AppendLineSlow(ControlState& s, std::string_view text) {
  if (!text.empty()) AppendSlow(s, text);
  if (s.text.size() < s.maxLength) AppendSlow(s, "\r\n");
}

void Host::SetEnabled(Control c, bool on) {
  ControlState& s = state(c);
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
  ControlState& s = state(c);
  text = text.substr(0, std::min(text.size(), s.maxLength));
  s.text.assign(text);
  s.numberPending = false;
  if (events_ != nullptr) events_->Change(c);
}

void Host::UserTimer() {
  if (state(Control::tmrStats).enabled && events_ != nullptr) events_->Timer();
}

void Host::UserClose() {
  if (events_ != nullptr) events_->Unload();
}
