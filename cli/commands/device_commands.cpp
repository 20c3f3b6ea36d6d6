#include "cli/commands/device_commands.h"

#include <algorithm>

#include "cli/commands/timed_writes.h"
#include "cli/framework/attached_devices.h"
#include "device/device_discovery.h"

namespace {

// What list is asked for.
struct ListOptions {
  explicit ListOptions(const GivenOptions& given)
      : details(given.has("--long")), all(given.has("--all")) {}
  bool details;  // each one's serial number, location and use
  bool all;      // every record, of any kind, in the driver's order
};

}  // namespace

Outcome runList(CommandContext& context) {
  const ListOptions options(context.command.options);
  const bool all = options.all;
  AttachedDevices attached =
      listAttachedDevices(context.driver, context.host,
                          all ? ListOrder::AS_THE_DRIVER_GAVE : ListOrder::AS_THE_DIALOG_SORTS);
  if (!attached.complete) return Outcome::failed(EXIT_DEVICE_FAILED, listingFailed(attached));
  DeviceList list{{}, options.details, all};
  for (const ListedDevice& device : attached.devices) {
    if (all || device.pinDevice()) list.devices.push_back(device);
  }
  if (list.devices.empty()) {
    // The window's words, and then what else quorrel-cli takes, for the owner of such a board.
    Outcome none = Outcome::failed(EXIT_DEVICE_FAILED,
                                   NO_DEVICES_NOTICE + otherKindsAttached(attached.devices), list);
    none.nextLine =
        "quorrel-cli drives FT232H and X-series boards too, and none is attached; quorrel-cli "
        "list --all lists every device";
    return none;
  }
  return Outcome::done(std::move(list));
}

Outcome runSet(CommandContext& context) {
  const auto& writes = operandsOf<std::vector<TimedWrite>>(context.command);
  if (!makeTimedWrites(*context.device.open(), writes, context.host)) {
    return context.device.failed();
  }
  return Outcome::done(PinsSet{});
}

std::string readPinsToRead(const Subcommand& row, const Words& words, const GivenOptions&,
                           Operands& operands) {
  PinsToRead& pins = operands.hold(PinsToRead{});
  return parsePinNames(row, words, "CBUS2", pins.named, operands.family);
}

Outcome runRead(CommandContext& context) {
  PinLevels levels;
  // Levels the device did not report are never shown.
  if (!context.device.open()->read(levels)) return context.device.failed();
  const auto& pins = operandsOf<PinsToRead>(context.command);
  const bool some = std::any_of(pins.named.begin(), pins.named.end(), [](bool on) { return on; });
  if (some) return Outcome::done(NamedLevels{levels, pins.named});
  return Outcome::done(levels);
}
