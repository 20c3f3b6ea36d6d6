/*
 * Makes a list of writes on an open device one after another, timing each wait from the end of the
 * previous write.
 */
#include "cli/commands/timed_writes.h"

#include <cstdint>

bool makeTimedWrites(DeviceScope& device, const std::vector<TimedWrite>& writes, CommandHost& host,
                     std::optional<std::int64_t>* lastWriteMade) {
  Clock& clock = host.clock();
  std::int64_t lastEnd = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The first write goes out at once, its afterMs unused; a stop is looked for only after a
    // wait.
    if (i > 0) {
      clock.waitPreciselyUntil(lastEnd + writes[i].afterMs * MICROSECONDS_PER_MILLISECOND);
      if (host.stopRequested()) return false;
    }
    const std::int64_t made = clock.now();
    if (!device.write(writes[i].settings)) return false;
    lastEnd = clock.now();
    if (lastWriteMade) *lastWriteMade = made;
  }
  return true;
}
