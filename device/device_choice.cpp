/*
 * Turns the driver's records into plain values and chooses among them by key. Records of every
 * type are matched first, and the type is looked at only afterwards, for the verdict.
 */
#include "device/device_choice.h"

#include <algorithm>

#include "device/chip.h"
#include "device/field_text.h"

namespace {

bool matches(const ListedDevice& device, const DeviceKey& key) {
  switch (key.flags) {
    case OPEN_BY_SERIAL_NUMBER:
      // The check for empty keeps an empty key text from matching devices that have no serial
      // number.
      return !device.serialNumber.empty() && key.text && device.serialNumber == key.text;
    case OPEN_BY_LOCATION:
      return device.location == key.location;
    case OPEN_BY_DESCRIPTION:
      return key.text && device.description == key.text;
  }
  return false;
}

}  // namespace

bool ListedDevice::pinDevice() const {
  return chipOf(typeCode) != Chip::OTHER;
}

ListedDevice listedDevice(const DeviceInfoRecord& record) {
  return {fieldText(record.description).text, fieldText(record.serialNumber).text,
          record.locationId, (record.flags & DEVICE_OPENED_ELSEWHERE) != 0, record.typeCode};
}

DeviceChoice chooseDevice(const std::vector<ListedDevice>& devices, const DeviceKey& key) {
  DeviceChoice choice;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (matches(devices[i], key)) choice.candidates.push_back(i);
  }
  // One pin device and one of another kind with the same text give SEVERAL. A single match of
  // another kind leaves the verdict at NONE, with that record still among the candidates.
  const bool anyPinDevice = std::any_of(choice.candidates.begin(), choice.candidates.end(),
                                        [&](std::size_t i) { return devices[i].pinDevice(); });
  if (anyPinDevice) {
    choice.verdict =
        choice.candidates.size() == 1 ? DeviceChoice::Verdict::ONE : DeviceChoice::Verdict::SEVERAL;
  }
  return choice;
}
