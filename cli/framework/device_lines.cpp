/*
 * Builds the text the console shows for devices, for the names they are asked for by and for
 * driver statuses. A listed device's own texts pass through printable() on their way into a list
 * line, while openFailureLine() joins nameText(), the driver's answer and the advice into one
 * sentence. The functions keep no state and can be called in any order.
 */
#include "cli/framework/device_lines.h"

#include <cstdio>

#include "device/driver_status.h"

std::string printable(std::string text) {
  for (char& c : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would count as below 0x20; the
    // cast keeps accented letters from turning into '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

std::string descriptionLine(const std::string& description) {
  return description.empty() ? "\"\"" : printable(description);
}

std::string deviceFields(const ListedDevice& device) {
  // A tab inside a serial number or description becomes '?', so the tabs added here are the only
  // field separators.
  return (device.serialNumber.empty() ? "-" : printable(device.serialNumber)) + "\t" +
         locationText(device.location) + "\t" + (device.openedElsewhere ? "in-use" : "free") +
         "\t" + printable(device.description);
}

std::string longListLine(const ListedDevice& device) {
  return deviceFields(device) + "\t" + chipName(device.chip());
}

std::string nameText(const NamedDevice& name) {
  switch (name.by) {
    case OPEN_BY_SERIAL_NUMBER:
      return "the serial number \"" + name.text + "\"";
    case OPEN_BY_LOCATION:
      return "the location " + locationText(name.location);
  }
  // Reached for a description and for any other value of by.
  return "the description \"" + name.text + "\"";
}

std::string deviceWords(const NamedDevice& name) {
  switch (name.by) {
    case OPEN_BY_SERIAL_NUMBER:
      return "--serial " + name.text;
    case OPEN_BY_LOCATION:
      return "--location " + locationText(name.location);
  }
  return "\"" + name.text + "\"";
}

std::string driverStatusAdvice(std::uint32_t status) {
  // What differs from the usual advice, by status.
  static constexpr struct {
    std::uint32_t status;
    const char* advice;
  } ADVICE[] = {
      {2, "unplugged? check the cable, then quorrel-cli list"},
      {3, "another program may have it open, or its driver is the serial-port one only"},
      {14, "program the EEPROM with the device maker's tool, then replug"},
      {15, "program the EEPROM with the device maker's tool, then replug"},
  };
  // A status without a row falls through to the general advice below.
  for (const auto& row : ADVICE) {
    if (row.status == status) return row.advice;
  }
  return "unplug the board and plug it back in";
}

std::string openFailureLine(const NamedDevice& name, const ListedDevice& device,
                            std::uint32_t status) {
  const std::string answered = "the driver answered " + driverStatusText(status);
  // A board listed as in use gets advice to close the other program in place of the advice for its
  // status.
  const std::string why =
      device.openedElsewhere
          ? "it is in use by another program, and " + answered +
                "; close the program that has it open (a quorrel-cli session or watch, the "
                "window, a terminal on its port), then try again"
          : answered + "; " + driverStatusAdvice(status);
  return "could not open the device with " + nameText(name) + ": " + why;
}
