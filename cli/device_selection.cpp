/*
 * Turns driver records into listed devices, picks those that fit the user's name, and words both
 * for the console. The choice returns indexes into the list it was given, so they hold only for
 * that same list. Locations go through one formatter, in list lines and messages alike.
 */
#include "cli/device_selection.h"

#include <cstdio>

#include "device/field_text.h"

ListedDevice listedDevice(const DeviceInfoRecord& record) {
  return {fieldText(record.description).text, fieldText(record.serialNumber).text,
          record.locationId, (record.flags & DEVICE_OPENED_ELSEWHERE) != 0};
}

std::vector<std::size_t> matchingDevices(const std::vector<ListedDevice>& devices,
                                         const NamedDevice& name) {
  std::vector<std::size_t> matches;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const ListedDevice& device = devices[i];
    // Any other value of by falls to the description.
    const bool match = name.by == OPEN_BY_SERIAL_NUMBER ? device.serialNumber == name.text
                       : name.by == OPEN_BY_LOCATION    ? device.location == name.location
                                                        : device.description == name.text;
    if (match) matches.push_back(i);
  }
  return matches;
}

std::string locationText(std::uint32_t location) {
  // Room for 0x, eight digits and the terminator, 11 bytes; 0x12345 prints five digits, since the
  // 4 is only a minimum.
  char text[16];
  static_cast<void>(
      std::snprintf(text, sizeof text, "0x%04lX", static_cast<unsigned long>(location)));
  return text;
}

std::string longListLine(const ListedDevice& device) {
  return (device.serialNumber.empty() ? "-" : device.serialNumber) + "\t" +
         locationText(device.location) + "\t" + (device.openedElsewhere ? "in-use" : "free") +
         "\t" + device.description;
}

std::string nameText(const NamedDevice& name) {
  switch (name.by) {
    case OPEN_BY_SERIAL_NUMBER:
      return "the serial number \"" + name.text + "\"";
    case OPEN_BY_LOCATION:
      return "the location " + locationText(name.location);
  }
  return "the description \"" + name.text + "\"";
}
