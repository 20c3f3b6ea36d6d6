#include "cli/device_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/attached_devices.h"
#include "cli/console_notices.h"
#include "cli/exit_status.h"
#include "cli/levels_line.h"
#include "cli/remembered_levels.h"
#include "cli/timed_writes.h"
#include "device/device_discovery.h"
#include "device/pin_transactions.h"

namespace {

// Collects the descriptions discovery finds, to print them in the order the dialog's list
// sorts them.
class CollectedDescriptions : public DeviceListSink {
 public:
  void clear() override { m_descriptions.clear(); }
  void add(const char* description) override { m_descriptions.emplace_back(description); }

  std::vector<std::string> sorted(const CliHost& host) const {
    std::vector<std::string> descriptions = m_descriptions;
    std::stable_sort(descriptions.begin(), descriptions.end(),
                     [&](const std::string& a, const std::string& b) {
                       return host.compareText(a.c_str(), b.c_str()) < 0;
                     });
    return descriptions;
  }

 private:
  std::vector<std::string> m_descriptions;
};

int runLongList(Driver& driver, CliHost& host) {
  const AttachedDevices attached = listAttachedDevices(driver, host);
  if (attached.devices.empty()) {
    host.err(NO_DEVICES_NOTICE);
    return EXIT_DEVICE_FAILED;
  }
  for (const ListedDevice& device : attached.devices) host.out(longListLine(device));
  return EXIT_DONE;
}

}  // namespace

int runList(const CliCommand& command, Driver& driver, CliHost& host) {
  if (command.longList) return runLongList(driver, host);
  CollectedDescriptions list;
  ConsoleNotices notices(host);
  refreshDeviceList(driver, list, notices);
  for (const std::string& description : list.sorted(host)) host.out(description);
  return notices.given() ? EXIT_DEVICE_FAILED : EXIT_DONE;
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
