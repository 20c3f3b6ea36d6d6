/*
 * Turns a status into message text: the number first, then its meaning in brackets when the table
 * has one.
 */
#include "device/driver_status.h"

#include <iterator>

namespace {

// Indexed by the code, from 1.
constexpr const char* MEANINGS[] = {
    "invalid handle",
    "device not found",
    "device not opened",
    "I/O error",
    "insufficient resources",
    "invalid parameter",
    "invalid baud rate",
    "device not opened for erase",
    "device not opened for write",
    "failed to write to the device",
    "EEPROM read failed",
    "EEPROM write failed",
    "EEPROM erase failed",
    "EEPROM not present",
    "EEPROM not programmed",
    "invalid arguments",
    "not supported",
    "other error",
    "device list not ready",
};

}  // namespace

std::string driverStatusText(DriverStatus status) {
  std::string text = "status " + std::to_string(status);
  // Code 3 reads MEANINGS[2]. Status 0 must be kept out, since status - 1 would wrap to the
  // largest unsigned value.
  if (status >= 1 && status <= std::size(MEANINGS))
    text += std::string(" (") + MEANINGS[status - 1] + ")";
  return text;
}
