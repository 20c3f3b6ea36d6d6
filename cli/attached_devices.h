// The attached devices as the console companion lists them, and the one a command names.
// Both list through the dialog's discovery (build-list, then copy-list) and order the devices
// as the dialog's list sorts them.
#pragma once

#include <optional>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "cli/device_selection.h"
#include "device/driver.h"

struct AttachedDevices {
  // False when the driver's list could not be had.
  bool complete = true;
  std::vector<ListedDevice> devices;
};

AttachedDevices listAttachedDevices(Driver& driver, const CliHost& host);

// The key that opens the one device the name matches. When the listing failed, or the name
// matches no device or several, says so on standard error (the several in `list --long`'s
// form) and gives nothing: no device is opened.
std::optional<DeviceKey> chooseNamedDevice(const NamedDevice& name, Driver& driver, CliHost& host);
