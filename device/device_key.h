// What a device is opened by: its description (the dialog's only way), its serial number, or the
// location id of the USB port it is plugged into. The text is the caller's and must outlive the
// key. A key by text with no text names no device: no open is made for it.
#pragma once

#include <cstdint>

// The open operation's flags, one per kind of key.
constexpr std::uint32_t OPEN_BY_SERIAL_NUMBER = 1;
constexpr std::uint32_t OPEN_BY_DESCRIPTION = 2;
constexpr std::uint32_t OPEN_BY_LOCATION = 4;

struct DeviceKey {
  std::uint32_t flags = OPEN_BY_DESCRIPTION;
  const char* text = nullptr;  // description or serial number
  std::uint32_t location = 0;  // for OPEN_BY_LOCATION

  static DeviceKey byDescription(const char* description) {
    return {OPEN_BY_DESCRIPTION, description, 0};
  }
  static DeviceKey bySerialNumber(const char* serialNumber) {
    return {OPEN_BY_SERIAL_NUMBER, serialNumber, 0};
  }
  static DeviceKey byLocation(std::uint32_t location) {
    return {OPEN_BY_LOCATION, nullptr, location};
  }

  bool namesDevice() const { return flags == OPEN_BY_LOCATION || text != nullptr; }
};
