/*
 * Makes the writes in order, timing each from the previous one's start, so a slow write shortens
 * the next wait.
 */
#include "cli/timed_writes.h"

#include <cstdint>

bool makeTimedWrites(OpenDevice& device, const std::vector<TimedWrite>& writes, Clock& clock) {
  std::int64_t lastStart = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The first write goes out at once; its `afterMs` is not read.
    if (i > 0) clock.sleepUntil(lastStart + writes[i].afterMs * MICROSECONDS_PER_MILLISECOND);
    lastStart = clock.now();
    if (!device.write(writes[i].settings)) return false;
  }
  return true;
}
