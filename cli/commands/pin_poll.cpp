/*
 * Reads the device at due times counted from the end of the first read, so first must succeed
 * before next is called.
 */
#include "cli/commands/pin_poll.h"

#include <algorithm>

PinPoll::PinPoll(DeviceScope& device, CommandHost& host, std::uint32_t everyMs,
                 std::optional<std::uint32_t> limitMs)
    : m_device(device),
      m_host(host),
      m_clock(host.clock()),
      m_every(everyMs * MICROSECONDS_PER_MILLISECOND),
      m_limitMs(limitMs) {}

PinPoll::Read PinPoll::first(PinLevels& levels) {
  if (!m_device.read(levels)) return Read::FAILED;
  // The limit is counted from the end of the first read, as every time is.
  m_first = m_last = m_readAt = m_clock.now();
  if (m_limitMs) m_limit = m_first + *m_limitMs * MICROSECONDS_PER_MILLISECOND;
  return Read::MADE;
}

PinPoll::Read PinPoll::next(PinLevels& levels) {
  // Counted from the last due time, not from now, so a late read does not shift later ones.
  m_readAt += m_every;
  // Every 10 ms with a limit of 25 ms: due at 10, 20, then 25.
  if (m_limit) m_readAt = std::min(m_readAt, *m_limit);
  m_clock.sleepUntil(m_readAt);
  if (m_host.stopRequested()) return Read::STOPPED;
  if (!m_device.read(levels)) return Read::FAILED;
  m_last = m_clock.now();
  return Read::MADE;
}
