// Which of the attached devices the user named: the devices as listed (type 6, in the driver's
// order), the pure choice among them, and how the console writes one. Nothing here calls the
// driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "device/device_info_record.h"

struct ListedDevice {
  std::string description;
  std::string serialNumber;  // empty when the device has none
  std::uint32_t location = 0;
  bool openedElsewhere = false;
};

// The record's fields, each text read to its field's end at most.
ListedDevice listedDevice(const DeviceInfoRecord& record);

// The indexes of the devices that match the name: the description or the serial number byte
// for byte, or the location by value. One is the device; none or several is a refusal.
std::vector<std::size_t> matchingDevices(const std::vector<ListedDevice>& devices,
                                         const NamedDevice& name);

// "A10K1234\t0x0213\tfree\tUSB Serial": serial number (- when empty), location, whether
// another program has it open, description.
std::string longListLine(const ListedDevice& device);

// "0x0213": at least four upper-case hex digits.
std::string locationText(std::uint32_t location);

// What the name says, in a sentence: the description "X", the serial number "X", the location
// 0x0213.
std::string nameText(const NamedDevice& name);
