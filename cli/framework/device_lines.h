// How the console writes a device and a name: `list --long`'s line, a location, and what a name
// says in a sentence.
#pragma once

#include <cstdint>
#include <string>

#include "cli/framework/cli_command.h"
#include "device/device_choice.h"

// "A10K1234\t0x0213\tfree\tUSB Serial": serial number (- when empty), location, whether
// another program has it open, description. A device of another kind than the pin devices has a
// fifth field, "other-kind". A control byte in a text is written as '?', so that every line
// keeps its fields.
std::string longListLine(const ListedDevice& device);

// A text of the driver's or the user's as a line shows it: every control byte (below 0x20, and
// 0x7F) as '?', so that no text can break a line or its fields; every other byte as it is.
std::string printable(std::string text);

// A description as plain list shows it: printable, and "" when empty, never a blank line.
std::string descriptionLine(const std::string& description);

// "0x0213": at least four upper-case hex digits.
std::string locationText(std::uint32_t location);

// What the name says, in a sentence: the description "X", the serial number "X", the location
// 0x0213.
std::string nameText(const NamedDevice& name);

// What the user can do about a driver status: "unplug the board and plug it back in" for most.
std::string driverStatusAdvice(std::uint32_t status);

// What an open that failed is told as: "could not open the device with the serial number "B1":
// the driver answered status 2 (device not found); unplugged? ...": what the driver answered and
// what to do, and first that the board is in use by another program when the listing said so.
std::string openFailureLine(const NamedDevice& name, const ListedDevice& device,
                            std::uint32_t status);
