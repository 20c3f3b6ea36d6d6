#include "cli/device_commands.h"

#include <optional>
#include <string>

#include "cli/attached_devices.h"
#include "cli/console_notices.h"
#include "cli/exit_status.h"
#include "cli/levels_line.h"
#include "cli/remembered_levels.h"
#include "cli/timed_writes.h"
#include "device/device_discovery.h"
#include "device/pin_transactions.h"

int runList(const CliCommand& command, Driver& driver, CliHost& host) {
  const AttachedDevices attached = listAttachedDevices(driver, host);
  if (attached.devices.empty()) {
    host.err(NO_DEVICES_NOTICE);
    return EXIT_DEVICE_FAILED;
  }
  for (const ListedDevice& device : attached.devices) {
    host.out(command.longList ? longListLine(device) : device.description);
  }
  return EXIT_DONE;
}

int runSet(const CliCommand& command, Driver& driver, CliHost& host) {
  const std::optional<DeviceKey> key = chooseNamedDevice(command.device, driver, host);
  if (!key) return EXIT_DEVICE_FAILED;
  ConsoleNotices notices(host);
  DeviceHandle handle = nullptr;
  OpenDevice device({driver, notices}, handle, *key);
  return makeTimedWrites(device, command.writes, host.clock()) ? EXIT_DONE : EXIT_DEVICE_FAILED;
}

int runRead(const CliCommand& command, Driver& driver, CliHost& host) {
  const std::optional<DeviceKey> key = chooseNamedDevice(command.device, driver, host);
  if (!key) return EXIT_DEVICE_FAILED;
  ConsoleNotices notices(host);
  RememberedLevels levels;
  DeviceHandle device = nullptr;
  readBits({driver, notices}, device, *key, levels);
  // Levels the device did not report are never printed.
  if (notices.given()) return EXIT_DEVICE_FAILED;
  host.out(levelsLine(levels.levels()));
  return EXIT_DONE;
}
