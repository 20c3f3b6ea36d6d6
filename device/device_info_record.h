// One entry of the driver's device list, laid out byte for byte as the driver writes it.
// The program reads only the type code and the description; records are copied whole.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t DESCRIPTION_FIELD_SIZE = 64;

struct DeviceInfoRecord {
  std::uint32_t firstWord;
  std::uint32_t typeCode;
  std::uint32_t otherWords[2];
  char otherText[16];
  // NUL-terminated when the driver behaves; never read past the field when it does not.
  char description[DESCRIPTION_FIELD_SIZE];
  void* trailingPointer;
};

static_assert(offsetof(DeviceInfoRecord, typeCode) == 4);
static_assert(offsetof(DeviceInfoRecord, description) == 32);
// The driver's records are 100 bytes on 32-bit Windows, the only target that talks to it; the
// stride of the array depends on this.
static_assert(sizeof(DeviceInfoRecord) == 96 + sizeof(void*));
static_assert(sizeof(void*) != 4 || sizeof(DeviceInfoRecord) == 100);
