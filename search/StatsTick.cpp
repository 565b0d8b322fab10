#include <cmath>
#include <string>

#include "host/Clock.h"
#include "search/Duration.h"
#include "search/frmMain.h"

// The one-second tick of tmrStats while a search runs: the rate, the time
// elapsed and the estimated time remaining. A statement that would divide by
// zero is skipped and its label keeps what it showed.
void frmMain::StatsTick() {
  lngNow = static_cast<std::int32_t>(std::lround(host_.Clock()));
  lngElapsed = AcrossMidnight(lngNow - lngStart);

  if (lngElapsed != 0) host_.SetText(Control::lblWPS, std::to_string(lngAttempts / lngElapsed));

  host_.SetText(Control::lblElapsed, FormatDuration(lngElapsed));

  if (lngAttempts != 0) {
    // The total the search started with: an edit of the input box since then
    // changes the potential count shown, not the size of the running search.
    const double total = static_cast<double>(lngElapsed) * lngTotal / lngAttempts;
    host_.SetText(Control::lblRemaining, FormatDuration(total - lngElapsed));
  }
}
