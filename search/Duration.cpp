#include "search/Duration.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

std::string FormatDuration(double seconds) {
  // Half a second rounds up, like the clock readings the spans come from.
  const double rounded = std::floor(seconds + 0.5);
  const std::int64_t total = rounded > 0 ? static_cast<std::int64_t>(rounded) : 0;
  char text[32];
  const int n =
      std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(total / 3600),
                    static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
  return {text, static_cast<std::size_t>(n)};
}
