// The time that commands wait and time out by: microseconds on a steady clock. Two kinds of
// wait: a plain one, which sleeps on the system's timer and costs no processor time (polls,
// timeouts, pauses), and a precise one, which sleeps most of the way and spins on the counter for
// the rest (the gaps of timed writes, the only waits that must end as close after their deadline
// as the counter can tell). Neither ends before its deadline, except that a clock may end a wait
// early once the program is asked to stop, when its caller checks for that before acting. The
// Windows programs hand in the performance counter; tests hand in a clock that moves only when
// slept on. Single-threaded.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now() = 0;
  // Returns once now() has reached `deadline`; at once when it has already.
  virtual void sleepUntil(std::int64_t deadline) = 0;
  virtual void waitPreciselyUntil(std::int64_t deadline) = 0;
};

constexpr std::int64_t MICROSECONDS_PER_MILLISECOND = 1000;
