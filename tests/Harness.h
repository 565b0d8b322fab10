#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/MemoryHost.h"
#include "search/frmMain.h"

// A window with no display: frmMain wired to an in-memory host.
struct Harness {
  MemoryHost host;
  frmMain form{host};

  void Type(std::string_view text) { host.UserEdit(Control::txtInput, text); }
  void Click(Control c) { host.UserClick(c); }
  // Types `input` into the input box and clicks Find.
  void Find(std::string_view input) {
    Type(input);
    Click(Control::btnFind);
  }
  void SetCheck(Control c, bool on) {
    if ((host.Value(c) != 0) != on) host.UserClick(c);
  }
  const std::string& Show(Control c) const { return host.Text(c); }

  std::vector<std::string> Found() const {
    std::vector<std::string> words;
    form.strParts.ForEach(form.lngFound, [&](std::string_view w) { words.emplace_back(w); });
    return words;
  }
};

// Words joined by CR LF, as the output view shows them after a search.
inline std::string ViewLines(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += "\r\n";
    out += w;
  }
  return out;
}
