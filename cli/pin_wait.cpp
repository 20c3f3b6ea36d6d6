#include "cli/pin_wait.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/levels_line.h"

namespace {

// The pins named that do not read their level, as the command line names them:
// "CBUS2=high CBUS3=low"; empty when every one does.
std::string unmetPins(const PinCondition& condition, const PinLevels& levels) {
  std::string unmet;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (!condition.named[n] || levels.high[n] == condition.levels.high[n]) continue;
    if (!unmet.empty()) unmet += ' ';
    unmet += pinWord(n, condition.levels.high[n]);
  }
  return unmet;
}

}  // namespace

int runWait(CommandContext& context) {
  const CliCommand& command = context.command;
  CliHost& host = context.host;
  Clock& clock = host.clock();
  PinLevels levels;
  if (!context.open->read(levels)) return EXIT_DEVICE_FAILED;
  // Counted from the end of the first read, the latest the device can have taken it, so that
  // no one timing the reads at the device sees the wait give up early.
  const std::int64_t first = clock.now();
  const bool timed = command.timeoutMs.has_value();
  const std::int64_t deadline =
      timed ? first + *command.timeoutMs * MICROSECONDS_PER_MILLISECOND : 0;
  const std::int64_t every = command.everyMs * MICROSECONDS_PER_MILLISECOND;
  std::int64_t readAt = first;
  for (;;) {
    const std::string unmet = unmetPins(command.condition, levels);
    if (unmet.empty()) {
      host.out(levelsLine(levels));
      return EXIT_DONE;
    }
    if (timed && readAt >= deadline) {
      host.out(levelsLine(levels));
      host.err("quorrel-cli: timed out after " + durationText(*command.timeoutMs) +
               " waiting for " + unmet);
      return EXIT_TIMED_OUT;
    }
    // Reads keep to their times even when one is late; the last one is made at the limit. A
    // poll needs no precision: it sleeps on the timer.
    readAt += every;
    if (timed) readAt = std::min(readAt, deadline);
    clock.sleepUntil(readAt);
    if (host.stopRequested()) return EXIT_INTERRUPTED;
    if (!context.open->read(levels)) return EXIT_DEVICE_FAILED;
  }
}
