#pragma once

#include <cstdint>

// The host's clock (Host::Clock) tells the time of day, in seconds since
// midnight, so the span between two of its readings comes out a day short
// when midnight falls between them. This puts the day back; it cannot tell a
// span of more than a day from a shorter one, and reads no clock itself.
inline constexpr std::int32_t kSecondsPerDay = 86400;

template <typename Seconds>
constexpr Seconds AcrossMidnight(Seconds span) {
  return span < 0 ? span + kSecondsPerDay : span;
}
