// The Windows clock: the performance counter, in microseconds. quorrel-cli waits on it and the
// device simulator stamps its log from the same reading, so a gap measured from the log is the gap
// the program kept. A wait sleeps
// on a high-resolution waitable timer where Windows has one (Windows 10 version 1803 and
// later); elsewhere on a waitable timer with the system timer's resolution raised to 1 ms for
// the length of that wait only. The plain wait sleeps until the counter has reached its
// deadline and never spins; the precise one wakes a little early and spins on the counter for the
// rest, so that it ends as little after its deadline as the counter can tell. Both end early
// once the stop event is set. Single-threaded.
#pragma once

#include <cstdint>

#include "device/clock.h"

// The performance counter now, in microseconds; what PerformanceClock::now() gives.
std::int64_t performanceCounterNow();

class PerformanceClock : public Clock {
 public:
  // `stop` is an event handle, or null for waits that nothing ends early.
  explicit PerformanceClock(void* stop = nullptr);
  ~PerformanceClock() override;
  PerformanceClock(const PerformanceClock&) = delete;
  PerformanceClock& operator=(const PerformanceClock&) = delete;

  std::int64_t now() override;
  void sleepUntil(std::int64_t deadline) override;
  void waitPreciselyUntil(std::int64_t deadline) override;

 private:
  // False when the stop event ended the sleep.
  bool sleepFor(std::int64_t microseconds);

  void* m_timer = nullptr;
  void* m_stop = nullptr;
  bool m_highResolution = false;
};
