// tarnwick-words LIST WORD: loads the word list LIST and prints, one a line,
// every word of it that can be spelled from the letters of WORD (each letter
// used at most as often as it occurs; a letter is a character, and WORD and
// LIST are read as the program reads them), exactly as a "Spell Check" search with
// "Allow Shorter Words" ticked finds them. Nothing else is printed, so the
// whole job can be timed beside other tools that do the same.

#include <cstdio>
#include <string>

#include "host/MemoryHost.h"
#include "search/frmMain.h"
#include "text/Unicode.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIST WORD\n", argv[0]);
    return 2;
  }
  // As the input box takes it: UTF-8 in normal form C, counted in characters.
  const std::string word = text::ToNfc(argv[2]);
  const std::size_t letters = text::CountChars(word);
  if (letters == 0 || letters > kInputLimit) {
    std::fprintf(stderr, "%s: WORD must have 1 to %zu letters\n", argv[0], kInputLimit);
    return 2;
  }

  MemoryHost host;
  frmMain form(host);
  form.LoadDictionary(argv[1]);
  if (!host.errors.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], host.errors.front().c_str());
    return 1;
  }
  host.UserEdit(Control::txtInput, word);
  host.UserClick(Control::chkSpell);
  host.UserClick(Control::chkShort);
  host.UserClick(Control::chkText);  // no view: only the found list
  host.UserClick(Control::btnFind);

  std::string out;
  out.reserve(form.strParts.Bytes());
  for (std::int32_t i = 1; i <= form.lngFound; ++i) {
    out.append(form.strParts(i));
    out.push_back('\n');
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
