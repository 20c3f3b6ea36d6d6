/*
 * Turns the driver's records into a sorted list, picks from it the one device a name matches, and
 * opens that device. Choosing takes a fresh listing and returns a copy of the matching entry.
 * Opening goes by the name's key again and needs the entry only for its failure message. A failed
 * choice is told on the host's error stream, a failed open through the access's notices.
 */
#include "cli/attached_devices.h"

#include <algorithm>
#include <string>

#include "cli/console_notices.h"
#include "cli/device_lines.h"
#include "device/device_discovery.h"

namespace {

class CollectedDevices : public DeviceRecordSink {
 public:
  void add(const DeviceInfoRecord& record) override { devices.push_back(listedDevice(record)); }
  std::vector<ListedDevice> devices;
};

// What tells the candidates apart. A serial number helps only when theirs differ; the driver's
// open by location takes any kind of device, but a location is one USB port.
const char* advice(const NamedDevice& name, const std::vector<ListedDevice>& devices,
                   const std::vector<std::size_t>& candidates) {
  // Needs at least one candidate; the only caller comes here with several.
  const std::string& first = devices[candidates.front()].serialNumber;
  // One serial unlike the first is enough: A, A, B counts as differing, while A, A leaves only the
  // location to tell them apart.
  const bool serialsDiffer = std::any_of(candidates.begin(), candidates.end(), [&](std::size_t i) {
    return devices[i].serialNumber != first;
  });
  if (name.by == OPEN_BY_LOCATION) return "--serial";
  return serialsDiffer ? "--serial or --location" : "--location";
}

}  // namespace

AttachedDevices listAttachedDevices(Driver& driver, const CliHost& host) {
  CollectedDevices collected;
  const DeviceListing listing = listAllDevices(driver, collected);
  std::vector<ListedDevice> devices = std::move(collected.devices);
  // Stable, so devices whose descriptions compare equal keep the order the driver gave them in.
  std::stable_sort(devices.begin(), devices.end(),
                   [&](const ListedDevice& a, const ListedDevice& b) {
                     return host.compareText(a.description.c_str(), b.description.c_str()) < 0;
                   });
  return {listing.complete, std::move(devices)};
}

std::optional<ListedDevice> chooseNamedDevice(const NamedDevice& name, Driver& driver,
                                              CliHost& host) {
  const AttachedDevices attached = listAttachedDevices(driver, host);
  // Checked before choosing, since a failed listing would otherwise be told as no device having
  // the name.
  if (!attached.complete) {
    host.err(LISTING_FAILED);
    return std::nullopt;
  }
  const DeviceChoice choice = chooseDevice(attached.devices, name.key());
  switch (choice.verdict) {
    case DeviceChoice::Verdict::ONE:
      return attached.devices[choice.candidates.front()];
    case DeviceChoice::Verdict::NONE:
      host.err(ERROR_PREFIX + std::string("no attached FT232R or FT245R device has ") +
               nameText(name));
      return std::nullopt;
    case DeviceChoice::Verdict::SEVERAL:
      break;
  }
  host.err(ERROR_PREFIX + std::to_string(choice.candidates.size()) + " attached devices have " +
           nameText(name) + "; name one with " + advice(name, attached.devices, choice.candidates) +
           ":");
  // The candidates are indexes into the sorted list, so the lines come out in that order.
  for (std::size_t i : choice.candidates) {
    host.err(ERROR_PREFIX + std::string("  ") + longListLine(attached.devices[i]));
  }
  return std::nullopt;
}

bool openNamedDevice(std::optional<OpenDevice>& device, DeviceHandle& slot, DeviceAccess access,
                     const NamedDevice& name, const ListedDevice& chosen) {
  device.emplace(access, slot, name.key(), OpenDevice::AfterFailedOpen::DO_NOTHING);
  if (device->opened()) return true;
  access.notices.showNotice(openFailureLine(name, chosen, device->openStatus()).c_str(),
                            ERROR_CAPTION);
  // Reset only after the open status has gone into the message; the caller then finds the optional
  // empty.
  device.reset();
  return false;
}
