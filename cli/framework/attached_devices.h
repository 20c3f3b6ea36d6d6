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
#include "device/board_identity.h"
#include "device/device_choice.h"
#include "device/driver.h"

constexpr const char* LISTING_SHORT =
    "the driver listed fewer devices than it counted, so no board is opened; run quorrel-cli "
    "again, and if it says so again, unplug the boards and plug them back in";

struct AttachedDevices {
  // False when the driver's list could not be had: then the devices say nothing.
  bool complete = true;
  std::vector<ListedDevice> devices;  // of every kind
  // False when it had fewer records than the driver counted: then the devices prove no name
  // unique, as a device left out may share it.
  bool whole = true;
  // What the driver answered the call that failed, for a listing that is not complete.
  DriverStatus failure = DRIVER_OK;
};

// "could not list the devices: the driver answered status 4 (I/O error); unplug the board and plug
// it back in": what a listing that is not complete is told as.
std::string listingFailed(const AttachedDevices& attached);

enum class ListOrder { AS_THE_DIALOG_SORTS, AS_THE_DRIVER_GAVE };

AttachedDevices listAttachedDevices(Driver& driver, const CommandHost& host,
                                    ListOrder order = ListOrder::AS_THE_DIALOG_SORTS);

// The board a command works on, as the listing just made shows it, and the key that listing
// proves for it.
struct FoundBoard {
  ListedDevice record;
  ProvenKey key;
};

// Lists the attached devices, then finds the board in them. With no board held, the one pin
// device the name chooses becomes the held board; when one is held, the board is found by its
// identity alone, and the name only tells what has taken its place. Into `found` when the board
// is there, alone, and some key opens it alone; else gives the refusal's outcome (a name that
// matches several records gives them as its candidates) and leaves `found` empty.
Outcome findBoard(const NamedDevice& name, std::optional<BoardIdentity>& held, Driver& driver,
                  const CommandHost& host, std::optional<FoundBoard>& found);

// " 2 devices of other kinds are attached (type codes 7 and 8): see quorrel-cli list --all", or
// for one " 1 device of another kind is attached (type code 7): see ...": what follows the notice
// of a list that found no board. Empty when every device is a board.
std::string otherKindsAttached(const std::vector<ListedDevice>& devices);
