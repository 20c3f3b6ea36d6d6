// The time a command waits and times out by: microseconds on a steady clock. The Windows entry
// point hands in the performance counter with the best timer the system has; tests hand in a
// clock that moves only when slept on.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now() = 0;
  // Returns once now() has reached `deadline`, never sooner; at once when it has already.
  virtual void sleepUntil(std::int64_t deadline) = 0;
};

constexpr std::int64_t MICROSECONDS_PER_MILLISECOND = 1000;
