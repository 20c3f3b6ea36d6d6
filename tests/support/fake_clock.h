// A clock for tests that moves only when slept on (or told to), so that no test sleeps and every
// deadline is exact. It remembers each deadline it was asked to wait until, plain and precise
// apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "device/clock.h"

class FakeClock : public Clock {
 public:
  std::int64_t now() override { return m_now; }
  void sleepUntil(std::int64_t deadline) override {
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
