/*
 * Drives the named pins to the opposite of the levels just read, in one write. Both commands share
 * one helper and differ in the base they give it: every pin an input, or in a session the settings
 * last written, which the result then replaces.
 */
#include "cli/commands/pin_toggle.h"

#include <vector>

#include "cli/commands/timed_writes.h"

namespace {

// Reads the levels, then writes `base` with each pin named driven to the other level; what was
// written, or nothing when a call failed.
std::optional<PinSettings> toggle(CommandContext& context, PinSettings base) {
  DeviceScope& device = *context.device.open();
  const auto& pins = operandsOf<PinsToToggle>(context.command);
  PinLevels levels;
  if (!device.read(levels)) return std::nullopt;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    // The level read decides, not the one last written: an input that reads High becomes an output
    // driven Low.
    if (pins.named[n]) base.pins[n] = {true, !levels.high[n]};
  }
  SessionState* session = context.session;
  const std::vector<TimedWrite> write{{0, base, pins.named}};
  if (!makeTimedWrites(device, write, context.host, session ? &session->lastWriteMade : nullptr)) {
    return std::nullopt;
  }
  return base;
}

}  // namespace

std::string readPinNames(const Subcommand& row, const Words& words, const GivenOptions&,
                         Operands& operands) {
  if (words.empty()) return std::string(row.name) + " needs the pins to toggle, such as CBUS0";
  PinsToToggle& pins = operands.hold(PinsToToggle{});
  return parsePinNames(row, words, "CBUS0", pins.named, operands.family);
}

Outcome runToggle(CommandContext& context) {
  if (!toggle(context, PinSettings{})) return context.device.failed();
  return Outcome::done(PinsSet{});
}

Outcome runSessionToggle(CommandContext& context) {
  const std::optional<PinSettings> written = toggle(context, context.session->written);
  if (!written) return context.device.failed();
  // Stored only once the write succeeded, so a reopen after a failed toggle sets the earlier
  // settings again.
  context.session->written = *written;
  return Outcome::done(PinsSet{});
}
