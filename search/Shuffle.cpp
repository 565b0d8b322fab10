#include "search/Arrangements.h"
#include "search/frmMain.h"

// What the arrangement search does with each step of the order
// (Arrangements.h): every report adds 1 to lngAttempts just before it is
// recorded, events are served after each word that places every letter, and
// the statistics are refreshed at the end of a call when the count is a
// multiple of ten.
struct frmMain::ShuffleReports {
  frmMain& form;  // a handle, passed down the recursion by value
  bool Running() const { return form.blnRunning; }
  bool Shorter() const { return form.blnShort; }
  void Report(std::string_view word) {
    ++form.lngAttempts;
    form.Found<true>(word);
  }
  void Complete() { form.host_.DoEvents(); }
  void CallEnd() {
    if (form.lngAttempts % 10 == 0 && form.blnRunning) form.StatsUpdate();
  }
};

void frmMain::Shuffle(std::string_view Word, std::string_view Build) {
  // More letters than any input box holds are not arranged.
  ArrangeLetters(Word, Build, ShuffleReports{*this});
}
