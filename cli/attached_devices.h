// The attached devices as the console companion lists them, and the one a command names. Both
// list through the dialog's discovery (build-list, then copy-list), keep every record the driver
// gave, of every kind, and order them as the dialog's list sorts its entries.
#pragma once

#include <optional>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/device_choice.h"
#include "device/driver.h"
#include "device/open_device.h"

constexpr const char* LISTING_FAILED = "quorrel-cli: the driver could not list the devices";

struct AttachedDevices {
  // False when the driver's list could not be had: then the devices say nothing.
  bool complete = true;
  std::vector<ListedDevice> devices;  // of every kind
};

AttachedDevices listAttachedDevices(Driver& driver, const CliHost& host);

// The one pin device the name matches, as listed. When the listing failed, or the name matches
// no pin device, or matches several records of which one is a pin device, says so on standard
// error (the several in `list --long`'s form) and gives nothing: no device is opened.
std::optional<ListedDevice> chooseNamedDevice(const NamedDevice& name, Driver& driver,
                                              CliHost& host);

// Opens the device chosen for the name, into `device` (which must be empty), with `access`'s
// notices for what its calls tell. On failure tells them why, makes no other call and leaves
// `device` empty.
bool openNamedDevice(std::optional<OpenDevice>& device, DeviceHandle& slot, DeviceAccess access,
                     const NamedDevice& name, const ListedDevice& chosen);
