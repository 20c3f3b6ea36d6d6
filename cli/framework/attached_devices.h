// The attached devices as the console companion lists them, and the one a name chooses among
// them. Both list through the dialog's discovery (build-list, then copy-list), keep every record
// the driver gave, of every kind, and order them as the dialog's list sorts its entries. Nothing
// here opens a device.
#pragma once

#include <optional>
#include <vector>

#include "cli/framework/cli_command.h"
#include "cli/framework/command_host.h"
#include "cli/framework/outcome.h"
#include "device/device_choice.h"
#include "device/driver.h"

constexpr const char* LISTING_FAILED = "the driver could not list the devices";

struct AttachedDevices {
  // False when the driver's list could not be had: then the devices say nothing.
  bool complete = true;
  std::vector<ListedDevice> devices;  // of every kind
};

enum class ListOrder { AS_THE_DIALOG_SORTS, AS_THE_DRIVER_GAVE };

AttachedDevices listAttachedDevices(Driver& driver, const CommandHost& host,
                                    ListOrder order = ListOrder::AS_THE_DIALOG_SORTS);

// The one pin device the name matches, as listed, into `chosen`. When the listing failed, or the
// name matches no pin device, or matches several records of which one is a pin device, gives the
// refusal's outcome (the several as its candidates) and leaves `chosen` empty.
// `serialNamesIt` says whether the chosen board's serial number names it alone among every record
// listed, so that it may be opened by it.
Outcome chooseNamedDevice(const NamedDevice& name, Driver& driver, const CommandHost& host,
                          std::optional<ListedDevice>& chosen, bool& serialNamesIt);

// As chooseNamedDevice, for a holder that has chosen `held` before and must never open another
// board: the name must still choose one board, and that board must be `held` (by its serial
// number, else its location); with a serial number, that must name it alone too, as it is then
// opened by it. Another board under the name is refused, naming both.
Outcome chooseHeldDeviceAgain(const NamedDevice& name, const ListedDevice& held, Driver& driver,
                              const CommandHost& host, std::optional<ListedDevice>& chosen);

// " 2 devices of other kinds are attached (type codes 7 and 8): see quorrel-cli list --all", or
// for one " 1 device of another kind is attached (type code 7): see ...": what follows the notice
// of a list that found no board. Empty when every device is a board.
std::string otherKindsAttached(const std::vector<ListedDevice>& devices);
