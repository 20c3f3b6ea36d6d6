#include "cli/commands/pin_watch.h"

#include <algorithm>
#include <optional>

#include "cli/commands/caller_end.h"
#include "cli/commands/pin_poll.h"
#include "cli/commands/pin_wait.h"
#include "cli/framework/word_rules.h"

namespace {

// What watch is asked for.
struct WatchOptions {
  explicit WatchOptions(const GivenOptions& given)
      : everyMs(given.duration("--every").value_or(DEFAULT_EVERY_MS)),
        forMs(given.duration("--for")),
        end(given) {}
  std::uint32_t everyMs;
  std::optional<std::uint32_t> forMs;
  CallerEnd end;  // the caller's end ends it
};

// How a stop ends a watch: the caller gone is its end, a lease run out a failure told in a line
// of its own, Ctrl+C an interruption.
Outcome stopped(const CommandHost& host, const WatchOptions& options) {
  switch (host.stopReason()) {
    case CommandHost::Stop::CALLER_GONE:
      return Outcome::done();
    case CommandHost::Stop::LEASE_ENDED:
      return Outcome::failed(EXIT_DEVICE_FAILED, options.end.leaseEnded("watch"));
    default:
      return Outcome::interrupted();
  }
}

}  // namespace

std::string readUntilLevels(const Subcommand& row, const Words& words, const GivenOptions& options,
                            Operands& operands) {
  const bool until = options.has("--until");
  if (words.empty()) {
    return until ? "--until needs the levels to end at, such as --until CBUS2=high" : "";
  }
  if (!until) {
    return quoted(words.front()) + ": the levels to end at go after --until, as in --until " +
           "CBUS2=high";
  }
  return readLevels(row, words, options, operands);
}

Outcome runWatch(CommandContext& context) {
  const WatchOptions options(context.command.options);
  // The parser gave levels exactly when --until was given.
  const auto* until = context.command.operands.find<PinCondition>();
  CommandHost& host = context.host;
  // Its input is read for the caller's end only.
  options.end.follow(host, true);
  Renderer& renderer = context.renderer;
  PinPoll poll(*context.device.open(), host, options.everyMs, options.forMs);
  PinLevels before;
  PinLevels levels;
  bool first = true;
  for (PinPoll::Read read = poll.first(levels);; read = poll.next(levels), first = false) {
    if (read == PinPoll::Read::STOPPED) return stopped(host, options);
    if (read == PinPoll::Read::FAILED) return context.device.failed();
    // The first read, then each that differs from the one before.
    PinChange change{wholeMsSince(poll.firstRead(), poll.lastRead()), levels, {}};
    bool any = first;
    for (int n = 0; n < CBUS_PIN_COUNT && !first; ++n) {
      change.changed[n] = levels.high[n] != before.high[n];
      any = any || change.changed[n];
    }
    if (any) renderer.show(Outcome::done(change));
    before = levels;
    if (renderer.outputFailed()) return Outcome::done();
    if (until && until->metBy(levels)) return Outcome::done();
    if (poll.atLimit()) return Outcome::done();
  }
}
