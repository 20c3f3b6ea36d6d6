/*
 * Carries out the list, set and read commands and turns their results into exit statuses. runList
 * asks the driver for a listing itself, while runSet and runRead use context.open unchecked, so a
 * device must be open before they are called.
 */
#include "cli/device_commands.h"

#include <algorithm>
#include <string>

#include "cli/attached_devices.h"
#include "cli/console_notices.h"
#include "cli/device_lines.h"
#include "cli/exit_status.h"
#include "cli/levels_line.h"
#include "cli/timed_writes.h"
#include "device/device_discovery.h"

int runList(CommandContext& context) {
  CliHost& host = context.host;
  const AttachedDevices attached = listAttachedDevices(context.driver, host);
  // Checked before anything is printed, so a partial listing is not taken for the whole.
  if (!attached.complete) {
    host.err(LISTING_FAILED);
    return EXIT_DEVICE_FAILED;
  }
  const auto pinDevice = [](const ListedDevice& device) { return device.pinDevice(); };
  // Also true of an empty list, so no devices and no pin devices get the same notice.
  if (std::none_of(attached.devices.begin(), attached.devices.end(), pinDevice)) {
    host.err(ERROR_PREFIX + std::string(NO_DEVICES_NOTICE));
    return EXIT_DEVICE_FAILED;
  }
  for (const ListedDevice& device : attached.devices) {
    if (!device.pinDevice()) continue;
    host.out(context.command.longList ? longListLine(device) : device.description);
  }
  return EXIT_DONE;
}

int runSet(CommandContext& context) {
  return makeTimedWrites(*context.open, context.command.writes, context.host) ? EXIT_DONE
                                                                              : EXIT_DEVICE_FAILED;
}

int runRead(CommandContext& context) {
  PinLevels levels;
  // Levels the device did not report are never printed.
  if (!context.open->read(levels)) return EXIT_DEVICE_FAILED;
  context.host.out(levelsLine(levels));
  return EXIT_DONE;
}
