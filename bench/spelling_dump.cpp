// spelling_dump [--count] DIC: loads the spelling dictionary DIC (with the
// .aff beside it) as the Load Dictionary command does, through frmMain and
// the in-memory host, and prints every word it loaded to standard output,
// one a line, in the order the dictionary holds them. The footer's line and
// any error shown go to standard error, then "N words". With --count the
// words are not printed, so that the load alone can be timed
// (bench/spelling_survey.sh).

#include <cstdio>
#include <cstring>
#include <string>

#include "host/MemoryHost.h"
#include "search/frmMain.h"

int main(int argc, char** argv) {
  const bool countOnly = argc == 3 && std::strcmp(argv[1], "--count") == 0;
  if (argc != 2 && !countOnly) {
    std::fprintf(stderr, "usage: %s [--count] DIC\n", argv[0]);
    return 2;
  }
  MemoryHost host;
  frmMain form(host);
  form.LoadDictionary(argv[argc - 1]);
  std::fprintf(stderr, "%s\n", host.Text(Control::Label8).c_str());
  for (const std::string& error : host.errors) std::fprintf(stderr, "error: %s\n", error.c_str());

  if (!countOnly) {
    std::string out;
    for (std::int32_t i = 0; i < form.strDict.Count(); ++i) {
      out.append(form.strDict(i));
      out.push_back('\n');
      if (out.size() >= (1 << 20)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  std::fprintf(stderr, "%d words\n", form.strDict.Count());
  return std::fflush(stdout) == 0 && host.errors.empty() ? 0 : 1;
}
