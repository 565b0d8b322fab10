#pragma once

#include <string>

// FormatDuration: a span of time as the statistics panel shows it, H:mm:ss
// ("0:00:05"), rounded to the nearest second.
//
// A span of a day or more shows its total hours ("26:00:05") rather than
// wrapping round like a time of day would. A negative span (which no running
// search can really have) shows as "0:00:00". It does not know where the span
// comes from.
std::string FormatDuration(double seconds);
