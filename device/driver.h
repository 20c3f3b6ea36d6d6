// The six driver operations the program uses, named by their role, and a seventh that only the
// console companion's EEPROM check needs and a library may lack. Discovery and the pin
// transactions are written against this interface; the real driver library and the test fakes
// implement it. Every call blocks; a program makes its calls from one thread, one at a time.
#pragma once

#include <cstdint>

#include "device/device_info_record.h"
#include "device/device_key.h"

// 0 is success; failure values are never told apart.
using DriverStatus = std::uint32_t;
constexpr DriverStatus DRIVER_OK = 0;

// Opaque handle of an open device; null when none is open.
using DeviceHandle = void*;

class Driver {
 public:
  virtual ~Driver() = default;

  // Learns how many records copyList will deliver.
  virtual DriverStatus buildList(std::uint32_t* count) = 0;
  // Fills records[0..*count) and sets *count to the number delivered.
  virtual DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) = 0;
  // Opens the device the key names (a key with text always has it). On success writes the
  // handle; on failure leaves *handle as it was.
  virtual DriverStatus open(const DeviceKey& key, DeviceHandle* handle) = 0;
  // With the null handle, these three fail and do nothing else.
  virtual DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) = 0;
  virtual DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) = 0;
  virtual DriverStatus close(DeviceHandle handle) = 0;

  // Whether the library has the EEPROM read; a driver without it fails every such read.
  virtual bool canReadEeprom() const { return false; }
  // Reads the EEPROM word at `offset` (0 to 63) of an open device into *word; on failure leaves
  // *word as it was.
  virtual DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                                      std::uint16_t* word) {
    static_cast<void>(handle);
    static_cast<void>(offset);
    static_cast<void>(word);
    return EEPROM_READ_MISSING;
  }

  // What readEepromWord answers in a driver without it.
  static constexpr DriverStatus EEPROM_READ_MISSING = 0xFFFFFFFEu;
};
