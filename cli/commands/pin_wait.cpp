#include "cli/commands/pin_wait.h"

#include <algorithm>
#include <string>

#include "cli/commands/pin_poll.h"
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
  PinPoll poll(*context.device.open(), context.host, command.everyMs, command.timeoutMs);
  PinLevels levels;
  // The times of the read last made, never shorter than the true ones.
  const auto result = [&](bool met) {
    WaitResult wait{met,
                    levels,
                    wholeMsSince(poll.firstRead(), poll.lastRead()),
                    command.everyMs,
                    std::nullopt,
                    command.timesShown};
    const SessionState* session = context.session;
    if (session && session->lastWriteMade) {
      wait.sinceWriteMs = wholeMsSince(*session->lastWriteMade, poll.lastRead());
    }
    return wait;
  };
  for (PinPoll::Read read = poll.first(levels);; read = poll.next(levels)) {
    if (read == PinPoll::Read::STOPPED) return Outcome::interrupted();
    if (read == PinPoll::Read::FAILED) return context.device.failed();
    if (condition.metBy(levels)) return Outcome::done(result(true));
    // A timeout gives up only after a read at its limit.
    if (poll.atLimit()) {
      return Outcome::failed(
          EXIT_TIMED_OUT,
          "timed out after " + durationText(*command.timeoutMs) + " waiting for " +
              unmetPins(condition, levels, pinFamilyOf(context.device.chosen()->chip())),
          result(false));
    }
  }
}
