// The clock of quorrel-cli on Windows: the performance counter, in microseconds. A wait sleeps
// on a high-resolution waitable timer where Windows has one (Windows 10 version 1803 and
// later); elsewhere on a waitable timer with the system timer's resolution raised to 1 ms for
// the length of that wait only. Either way it wakes a little early and spins on the counter for
// the rest, so that it never ends before its deadline and ends as little after it as the
// counter can tell. Single-threaded.
#pragma once

#include <cstdint>

#include "cli/clock.h"

class PerformanceClock : public Clock {
 public:
  PerformanceClock();
  ~PerformanceClock() override;
  PerformanceClock(const PerformanceClock&) = delete;
  PerformanceClock& operator=(const PerformanceClock&) = delete;

  std::int64_t now() override;
  void sleepUntil(std::int64_t deadline) override;

  // Which timer the waits sleep on, for the benchmark's report.
  bool highResolution() const { return m_highResolution; }

 private:
  void sleepFor(std::int64_t microseconds);

  std::int64_t m_frequency = 1;
  void* m_timer = nullptr;
  bool m_highResolution = false;
};
