#include "cli/commands/timed_writes.h"

#include <cstdint>

bool makeTimedWrites(DeviceScope& device, const std::vector<TimedWrite>& writes,
                     CommandHost& host) {
  Clock& clock = host.clock();
  std::int64_t lastEnd = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i > 0) {
      clock.waitPreciselyUntil(lastEnd + writes[i].afterMs * MICROSECONDS_PER_MILLISECOND);
      if (host.stopRequested()) return false;
    }
    if (!device.write(writes[i].settings)) return false;
    lastEnd = clock.now();
  }
  return true;
}
