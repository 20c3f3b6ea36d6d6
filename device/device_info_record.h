// One entry of the driver's device list, laid out byte for byte as the driver writes it.
// Records are copied whole. The dialog reads only the type code and the description; the console
// companion also reads the flags, the location and the serial number.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t SERIAL_NUMBER_FIELD_SIZE = 16;
constexpr std::size_t DESCRIPTION_FIELD_SIZE = 64;

// Flags bit 0: the device is open in another program.
constexpr std::uint32_t DEVICE_OPENED_ELSEWHERE = 0x1;

struct DeviceInfoRecord {
  std::uint32_t flags;
  std::uint32_t typeCode;
  std::uint32_t id;
  // The USB port the device is plugged into; the same for as long as it stays there.
  std::uint32_t locationId;
  // Both texts are NUL-terminated when the driver behaves; never read past the field when not.
  char serialNumber[SERIAL_NUMBER_FIELD_SIZE];
  char description[DESCRIPTION_FIELD_SIZE];
  void* trailingPointer;
};

static_assert(offsetof(DeviceInfoRecord, typeCode) == 4);
static_assert(offsetof(DeviceInfoRecord, locationId) == 12);
static_assert(offsetof(DeviceInfoRecord, serialNumber) == 16);
static_assert(offsetof(DeviceInfoRecord, description) == 32);
// The driver's records are 100 bytes on 32-bit Windows, the only target that talks to it; the
// stride of the array depends on this.
static_assert(sizeof(DeviceInfoRecord) == 96 + sizeof(void*));
static_assert(sizeof(void*) != 4 || sizeof(DeviceInfoRecord) == 100);
