// A performance-counter reading in microseconds. The console companion times its waits with it
// and the device simulator stamps its log with it, so both must convert alike: a gap measured
// from the log is then the gap the program kept.
#pragma once

#include <cstdint>

// Exact for any reading a counter of up to 10 GHz gives in centuries of uptime: the whole
// seconds and the rest are scaled apart, so nothing overflows 64 bits.
constexpr std::int64_t counterMicroseconds(std::int64_t ticks, std::int64_t frequency) {
  return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}
