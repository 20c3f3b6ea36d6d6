// A clock for tests that moves only when slept on (or told to), so that no test sleeps and every
// deadline is exact. It remembers each deadline it was asked to wait until, plain and precise
// apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device/clock.h"

class FakeClock : public Clock {
 public:
  static constexpr std::size_t SLEEPS_AT_MOST = 1000000;

  std::int64_t now() override { return m_now; }
  void sleepUntil(std::int64_t deadline) override {
    // No test sleeps this often: a command that polls on without end (its stop never seen)
    // ends the tests here, with the reason, instead of hanging them.
    if (sleeps.size() >= SLEEPS_AT_MOST) {
      static_cast<void>(std::fprintf(
          stderr, "a command slept %zu times on the fake clock and never ended\n", sleeps.size()));
      std::abort();
    }
    sleeps.push_back(deadline);
    m_now = std::max(m_now, deadline);
  }
  void waitPreciselyUntil(std::int64_t deadline) override {
    preciseWaits.push_back(deadline);
    m_now = std::max(m_now, deadline);
  }
  void pass(std::int64_t microseconds) { m_now += microseconds; }

  std::vector<std::int64_t> sleeps;
  std::vector<std::int64_t> preciseWaits;

 private:
  std::int64_t m_now = 1000000;
};
