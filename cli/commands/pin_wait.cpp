#include "cli/commands/pin_wait.h"

#include <algorithm>
#include <string>

#include "cli/framework/levels_line.h"
#include "cli/framework/word_readers.h"
#include "device/duration.h"

namespace {

// The pins named that do not read their level, as the command line names them:
// "CBUS2=high CBUS3=low"; empty when every one does.
std::string unmetPins(const PinCondition& condition, const PinLevels& levels, PinFamily family) {
  std::string unmet;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (!condition.named[n] || levels.high[n] == condition.levels.high[n]) continue;
    if (!unmet.empty()) unmet += ' ';
    unmet += pinWord(family, n, condition.levels.high[n]);
  }
  return unmet;
}

// What wait is asked for, besides its levels.
struct WaitOptions {
  explicit WaitOptions(const GivenOptions& given)
      : timeoutMs(given.duration("--timeout")),
        everyMs(given.duration("--every").value_or(DEFAULT_EVERY_MS)),
        timesShown(given.has("--time")) {}
  std::optional<std::uint32_t> timeoutMs;
  std::uint32_t everyMs;
  bool timesShown;  // the text shows when the levels came
};

}  // namespace

std::uint32_t wholeMsSince(std::int64_t from, std::int64_t to) {
  const std::int64_t microseconds = to > from ? to - from : 0;
  return static_cast<std::uint32_t>((microseconds + MICROSECONDS_PER_MILLISECOND - 1) /
                                    MICROSECONDS_PER_MILLISECOND);
}

Outcome runWait(CommandContext& context) {
  const WaitOptions command(context.command.options);
  const auto& condition = operandsOf<PinCondition>(context.command);
  const CommandHost& host = context.host;
  Clock& clock = context.host.clock();
  DeviceScope& device = *context.device.open();
  PinLevels levels;
  if (!device.read(levels)) return context.device.failed();
  // Counted from the end of the first read, the latest the device can have taken it, so that
  // no one timing the reads at the device sees the wait give up early. Every read is stamped so.
  const std::int64_t first = clock.now();
  std::int64_t lastRead = first;
  // The times of the read last made, never shorter than the true ones.
  const auto result = [&](bool met) {
    WaitResult wait{met,
                    levels,
                    wholeMsSince(first, lastRead),
                    command.everyMs,
                    std::nullopt,
                    command.timesShown};
    const SessionState* session = context.session;
    if (session && session->lastWriteMade) {
      wait.sinceWriteMs = wholeMsSince(*session->lastWriteMade, lastRead);
    }
    return wait;
  };
  const bool timed = command.timeoutMs.has_value();
  const std::int64_t deadline =
      timed ? first + *command.timeoutMs * MICROSECONDS_PER_MILLISECOND : 0;
  const std::int64_t every = command.everyMs * MICROSECONDS_PER_MILLISECOND;
  std::int64_t readAt = first;
  for (;;) {
    if (condition.metBy(levels)) return Outcome::done(result(true));
    if (timed && readAt >= deadline) {
      return Outcome::failed(
          EXIT_TIMED_OUT,
          "timed out after " + durationText(*command.timeoutMs) + " waiting for " +
              unmetPins(condition, levels, pinFamilyOf(context.device.chosen()->chip())),
          result(false));
    }
    // Reads keep to their times even when one is late; the last one is made at the limit. A
    // poll needs no precision: it sleeps on the timer.
    readAt += every;
    if (timed) readAt = std::min(readAt, deadline);
    clock.sleepUntil(readAt);
    if (host.stopRequested()) return Outcome::interrupted();
    if (!device.read(levels)) return context.device.failed();
    lastRead = clock.now();
  }
}
