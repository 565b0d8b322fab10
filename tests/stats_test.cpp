/*
 * Checks the search statistics panel in three layers. The first is how FormatDuration turns
 * seconds into an H:MM:SS string. The second is one StatsTick, which turns the form's start,
 * attempts and total into elapsed seconds, words per second and remaining time. The third is the
 * timer ticks that a real search fires through the harness's pump hook. Tick tests preset each
 * label to a marker, so they can tell which labels a tick leaves alone.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "search/Duration.h"
#include "tests/Harness.h"

namespace {

using C = Control;

// --- durations ---------------------------------------------------------------

TEST(Duration, ShowsHoursMinutesSeconds) {
  struct Row {
    const char* name;
    double seconds;
    const char* shown;
  };
  // Rounds to the nearest second, with halves going up, and the carry ripples into minutes and
  // hours. Hours grow past 24 with no day field, and negative input clamps to zero.
  const Row rows[] = {
      {"nothing yet", 0, "0:00:00"},
      {"five seconds", 5, "0:00:05"},
      {"half a second rounds up", 4.5, "0:00:05"},
      {"less than half rounds down", 4.49, "0:00:04"},
      {"rounding carries into the minutes", 59.5, "0:01:00"},
      {"rounding carries into the hours", 3599.5, "1:00:00"},
      {"last second of a day", 86399, "23:59:59"},
      {"a whole day shows its hours", 86400, "24:00:00"},
      {"more than a day", 26 * 3600 + 5, "26:00:05"},
      {"weeks of hours", 2740.0 * 3600 + 99, "2740:01:39"},
      {"negative shows nothing left", -12.0, "0:00:00"},
  };
  for (const Row& r : rows) {
    // All rows run in one test, so this names the failing row in the output.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FormatDuration(r.seconds), r.shown);
  }
}

// --- one tick ----------------------------------------------------------------

// What the panel shows before the tick; a label a statement skips keeps it.
constexpr const char* kBefore = "before";

// One tick's inputs and expectations. Start and clock are seconds of the day, elapsed is the whole
// seconds StatsTick stores, and the three strings are the label texts afterwards.
struct TickCase {
  const char* name;
  std::int32_t start;
  double clock;
  std::int32_t attempts;
  std::int32_t total;
  std::int32_t elapsed;
  const char* wps;
  const char* shownElapsed;
  const char* remaining;
};

// Names a row by its name in test output.
void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.name;
}

class Tick : public testing::TestWithParam<TickCase> {};

TEST_P(Tick, RefreshesRateAndTimes) {
  const TickCase& c = GetParam();
  Harness h;
  h.form.lngStart = c.start;
  h.form.lngAttempts = c.attempts;
  h.form.lngTotal = c.total;
  h.host.now = c.clock;
  // Marks every label, so a row expecting kBefore shows that the tick skipped that label.
  for (C label : {C::lblWPS, C::lblElapsed, C::lblRemaining}) h.host.SetText(label, kBefore);

  h.form.StatsTick();

  EXPECT_EQ(h.form.lngElapsed, c.elapsed);
  EXPECT_EQ(h.Show(C::lblWPS), c.wps);
  EXPECT_EQ(h.Show(C::lblElapsed), c.shownElapsed);
  EXPECT_EQ(h.Show(C::lblRemaining), c.remaining);
}

// In steady_rate the clock 1010.2 rounds to 1010, giving 10 s elapsed, 200/10 = 20 per second, and
// 520 left at 20 per second is 26 s. In across_midnight there are 10 s to midnight plus 15, so 25
// s and 250/25 = 10 per second. In rate_truncates, 200/3 shows as 66.
INSTANTIATE_TEST_SUITE_P(
    Statistics, Tick,
    testing::Values(
        TickCase{"steady_rate", 1000, 1010.2, 200, 720, 10, "20", "0:00:10", "0:00:26"},
        TickCase{"rate_truncates", 1000, 1003, 200, 720, 3, "66", "0:00:03", "0:00:08"},
        TickCase{"clock_rounds_to_whole_seconds", 1000, 1009.5, 200, 720, 10, "20", "0:00:10",
                 "0:00:26"},
        TickCase{"elapsed_zero_keeps_rate", 1000, 1000.3, 5, 720, 0, kBefore, "0:00:00", "0:00:00"},
        TickCase{"no_attempts_keeps_remaining", 1000, 1004, 0, 720, 4, "0", "0:00:04", kBefore},
        TickCase{"across_midnight", 86390, 15, 250, 1000, 25, "10", "0:00:25", "0:01:15"},
        TickCase{"started_as_the_clock_rounded_to_midnight", 86400, 10, 100, 200, 10, "10",
                 "0:00:10", "0:00:10"},
        TickCase{"estimate_of_more_than_a_day", 0, 1, 1, 93606, 1, "1", "0:00:01", "26:00:05"},
        TickCase{"nothing_left_when_total_is_passed", 0, 10, 100, 50, 10, "10", "0:00:10",
                 "0:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- ticks during a real search ----------------------------------------------

TEST(Statistics, TimerTickDuringSearch) {
  Harness h;
  h.host.now = 5000.0;
  std::string wps, elapsed, remaining;
  // At the 200th pump the clock stands 10 s past the start, which reproduces steady_rate's
  // numbers.
  h.host.At(200, [&](MemoryHost& m) {
    m.now = 5010.0;
    m.UserTimer();
    wps = m.Text(C::lblWPS);
    elapsed = m.Text(C::lblElapsed);
    remaining = m.Text(C::lblRemaining);
  });
  // The expected labels are read inside the hook, before the search finishes and resets the
  // remaining time.
  h.Find("abcdef");  // 720 arrangements, one pump after each

  EXPECT_EQ(wps, "20");
  EXPECT_EQ(elapsed, "0:00:10");
  EXPECT_EQ(remaining, "0:00:26");
  // A completed search shows nothing left; the rate and elapsed time stay.
  EXPECT_EQ(h.Show(C::lblRemaining), "0:00:00");
  EXPECT_EQ(h.Show(C::lblWPS), "20");
  EXPECT_EQ(h.Show(C::lblElapsed), "0:00:10");
}

TEST(Statistics, InputEditedMidSearchKeepsTheEstimate) {
  Harness h;
  std::string remaining;
  h.host.At(200, [&](MemoryHost& m) {
    // Even after the input is emptied, the estimate stays at 0:00:26. The tick still rests on the
    // 720 arrangements counted when the search began.
    m.UserEdit(C::txtInput, "");  // the potential count drops to 0
    m.now = 10.0;
    m.UserTimer();
    remaining = m.Text(C::lblRemaining);
  });
  h.Find("abcdef");
  EXPECT_EQ(remaining, "0:00:26");
}

TEST(Statistics, NoTicksWhileIdle) {
  Harness h;
  h.Find("abc");
  h.host.now = 100.0;
  h.host.UserTimer();  // the timer is off between searches
  EXPECT_EQ(h.Show(C::lblElapsed), "0:00:00");
  EXPECT_EQ(h.Show(C::lblWPS), "0");
}

}  // namespace
