// Which attached device a key names: the records as the driver listed them, of every type, and
// the pure choice among them. The driver's open by description or serial number takes the
// first attached device with that text, whatever its type, so a key is only safe to open by when
// it matches exactly one record of all, and that one is of the FT232R/FT245R kind. Nothing here
// calls the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/chip.h"
#include "device/device_info_record.h"
#include "device/device_key.h"

struct ListedDevice {
  std::string description;
  std::string serialNumber;  // empty when the device has none
  std::uint32_t location = 0;
  bool openedElsewhere = false;
  std::uint32_t typeCode = 0;

  bool pinDevice() const;
  Chip chip() const { return chipOf(typeCode); }
};

// The record's fields, each text read to its field's end at most.
ListedDevice listedDevice(const DeviceInfoRecord& record);

struct DeviceChoice {
  enum class Verdict {
    ONE,      // candidates: the one device, of the pin kind
    NONE,     // candidates: no record of the pin kind matches, only these of other kinds (if any)
    SEVERAL,  // candidates: every record that matches, at least one of them of the pin kind
  };
  Verdict verdict = Verdict::NONE;
  std::vector<std::size_t> candidates;  // indexes into the devices, in their order
};

// Matches the description or the serial number byte for byte (a device without a serial number
// is never matched by one), or the location by value.
DeviceChoice chooseDevice(const std::vector<ListedDevice>& devices, const DeviceKey& key);
