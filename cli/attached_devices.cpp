#include "cli/attached_devices.h"

#include <algorithm>
#include <string>

#include "device/device_discovery.h"

namespace {

class CollectedDevices : public DeviceRecordSink {
 public:
  void add(const DeviceInfoRecord& record) override { devices.push_back(listedDevice(record)); }
  std::vector<ListedDevice> devices;
};

}  // namespace

AttachedDevices listAttachedDevices(Driver& driver, const CliHost& host) {
  CollectedDevices collected;
  const DeviceListing listing = listPinDevices(driver, collected);
  std::vector<ListedDevice> devices = std::move(collected.devices);
  std::stable_sort(devices.begin(), devices.end(),
                   [&](const ListedDevice& a, const ListedDevice& b) {
                     return host.compareText(a.description.c_str(), b.description.c_str()) < 0;
                   });
  return {listing.complete, std::move(devices)};
}

std::optional<DeviceKey> chooseNamedDevice(const NamedDevice& name, Driver& driver, CliHost& host) {
  const AttachedDevices attached = listAttachedDevices(driver, host);
  if (!attached.complete) {
    host.err(NO_DEVICES_NOTICE);
    return std::nullopt;
  }
  const std::vector<std::size_t> matches = matchingDevices(attached.devices, name);
  if (matches.size() == 1) return name.key();
  if (matches.empty()) {
    host.err("quorrel-cli: no attached FT232R or FT245R device has " + nameText(name));
    return std::nullopt;
  }
  // Only the location tells apart devices that share a serial number.
  const char* others = name.by == OPEN_BY_DESCRIPTION     ? "--serial or --location"
                       : name.by == OPEN_BY_SERIAL_NUMBER ? "--location"
                                                          : "--serial";
  host.err("quorrel-cli: " + std::to_string(matches.size()) + " attached devices have " +
           nameText(name) + "; name one with " + others + ":");
  for (std::size_t i : matches) host.err(longListLine(attached.devices[i]));
  return std::nullopt;
}
