// The poll wait and watch share: the levels read at once and then every period, each read at its
// time even when one was late, the last one at the limit itself when there is one. Each read is
// stamped when its driver call returned, the latest the device can have taken it, so that no one
// timing the reads at the device sees a time reported short. A poll needs no precision: it
// sleeps on the timer.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/framework/command_host.h"
#include "device/clock.h"
#include "device/device_scope.h"
#include "pins/pin_levels.h"

class PinPoll {
 public:
  PinPoll(DeviceScope& device, CommandHost& host, std::uint32_t everyMs,
          std::optional<std::uint32_t> limitMs);

  // What came of a read: the levels; or a stop asked for before it (nothing read); or the
  // driver's failure.
  enum class Read { MADE, STOPPED, FAILED };

  // The first read, at once.
  Read first(PinLevels& levels);
  // The next read, at its time.
  Read next(PinLevels& levels);
  // Whether the read last made was at the limit (never without one).
  bool atLimit() const { return m_limit && m_readAt >= *m_limit; }

  // When the first read and the read last made returned.
  std::int64_t firstRead() const { return m_first; }
  std::int64_t lastRead() const { return m_last; }

 private:
  DeviceScope& m_device;
  CommandHost& m_host;
  Clock& m_clock;
  std::int64_t m_every;
  std::optional<std::uint32_t> m_limitMs;
  std::optional<std::int64_t> m_limit;  // when the first read is made
  std::int64_t m_first = 0;
  std::int64_t m_last = 0;
  std::int64_t m_readAt = 0;  // when the read last made was due
};
