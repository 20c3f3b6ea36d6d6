#include "cli/commands/pin_watch.h"

#include <algorithm>
#include <optional>

#include "cli/commands/pin_wait.h"
#include "cli/framework/word_rules.h"

namespace {

// What watch is asked for.
struct WatchOptions {
  explicit WatchOptions(const GivenOptions& given)
      : everyMs(given.duration("--every").value_or(DEFAULT_EVERY_MS)),
        forMs(given.duration("--for")),
        exitOnEof(given.has("--exit-on-eof")),
        leaseMs(given.duration("--lease")),
        leaseText(given.value("--lease") ? *given.value("--lease") : "") {}
  std::uint32_t everyMs;
  std::optional<std::uint32_t> forMs;
  bool exitOnEof;                        // the end of standard input ends it
  std::optional<std::uint32_t> leaseMs;  // no byte for this long ends it
  std::string leaseText;                 // the lease's DURATION as the user wrote it
};

// How a stop ends a watch: the caller gone is its end, a lease run out a failure told in a line
// of its own, Ctrl+C an interruption.
Outcome stopped(const CommandHost& host, const WatchOptions& options) {
  switch (host.stopReason()) {
    case CommandHost::Stop::CALLER_GONE:
      return Outcome::done();
    case CommandHost::Stop::LEASE_ENDED:
      return Outcome::failed(EXIT_DEVICE_FAILED,
                             "nothing came for " + options.leaseText + "; the watch ended");
    default:
      return Outcome::interrupted();
  }
}

// A watch driven by a program ends with it: its input is read for its end and lease only.
void followCaller(CommandHost& host, const WatchOptions& options) {
  if (options.exitOnEof || options.leaseMs) host.dropInput();
  if (options.exitOnEof) host.stopAtEndOfInput();
  if (options.leaseMs) host.leaseInput(*options.leaseMs);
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
  followCaller(host, options);
  Clock& clock = context.host.clock();
  DeviceScope& device = *context.device.open();
  Renderer& renderer = context.renderer;
  PinChange change;
  if (!device.read(change.levels)) return context.device.failed();
  const std::int64_t first = clock.now();
  const std::int64_t deadline =
      options.forMs ? first + *options.forMs * MICROSECONDS_PER_MILLISECOND : 0;
  const std::int64_t every = options.everyMs * MICROSECONDS_PER_MILLISECOND;
  renderer.show(Outcome::done(change));
  PinLevels before = change.levels;
  for (std::int64_t readAt = first;;) {
    if (renderer.outputFailed()) return Outcome::done();
    if (until && until->metBy(before)) return Outcome::done();
    if (options.forMs && readAt >= deadline) return Outcome::done();
    readAt += every;
    if (options.forMs) readAt = std::min(readAt, deadline);
    clock.sleepUntil(readAt);
    if (host.stopRequested()) return stopped(host, options);
    PinLevels levels;
    if (!device.read(levels)) return context.device.failed();
    const std::int64_t readEnd = clock.now();
    change = PinChange{wholeMsSince(first, readEnd), levels, {}};
    bool any = false;
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      change.changed[n] = levels.high[n] != before.high[n];
      any = any || change.changed[n];
    }
    if (any) renderer.show(Outcome::done(change));
    before = levels;
  }
}
