// How the console writes a device and a name: `list --long`'s line, a location, and what a name
// says in a sentence.
#pragma once

#include <cstdint>
#include <string>

#include "cli/framework/cli_command.h"
#include "device/device_choice.h"
#include "device/location_text.h"

// "A10K1234\t0x0213\tfree\tUSB Serial": serial number (- when empty), location, whether
// another program has it open, description, as a session's ready line gives them. A control byte
// in a text is written as '?', so that every line keeps its fields.
std::string deviceFields(const ListedDevice& device);

// list --long's line: the device's fields and a fifth, its chip ("FT232R/FT245R", "FT232H",
// "X-series"), or "other-kind" for a device of another kind.
std::string longListLine(const ListedDevice& device);

// A text of the driver's or the user's as a line shows it: every control byte (below 0x20, and
// 0x7F) as '?', so that no text can break a line or its fields; every other byte as it is.
std::string printable(std::string text);

// A description as plain list shows it: printable, and "" when empty, never a blank line.
std::string descriptionLine(const std::string& description);

// What the name says, in a sentence: the description "X", the serial number "X", the location
// 0x0213.
std::string nameText(const NamedDevice& name);

// The name as a command line gives it: "Relay board" in quotes, --serial A1, --location 0x0213.
std::string deviceWords(const NamedDevice& name);

// What the user can do about a driver status: "unplug the board and plug it back in" for most.
std::string driverStatusAdvice(std::uint32_t status);

// What an open that failed is told as: "could not open the device with the serial number "B1":
// the driver answered status 2 (device not found); unplugged? ...": what the driver answered and
// what to do, and first that the board is in use by another program when the listing said so.
std::string openFailureLine(const NamedDevice& name, const ListedDevice& device,
                            std::uint32_t status);
