#include "device/pin_transactions.h"

#include <cstdint>

#include "pins/bit_mode_byte.h"

namespace {

// The open's status is not looked at: a failed open leaves the slot null, and the bit-mode call
// that follows reports the failure.
void openDevice(Driver& driver, DeviceHandle& device, const char* description) {
  if (description) driver.open(description, OPEN_BY_DESCRIPTION, &device);
}

void closeDevice(Driver& driver, DeviceHandle& device) {
  driver.close(device);
  device = nullptr;
}

}  // namespace

void setBits(DeviceAccess access, DeviceHandle& device, const char* description,
             const PinSettings& settings) {
  openDevice(access.driver, device, description);
  if (access.driver.setBitMode(device, encodePinMask(settings), CBUS_BITBANG_MODE) != DRIVER_OK) {
    access.notices.showNotice(WRITE_FAILED_NOTICE, ERROR_CAPTION);
  }
  closeDevice(access.driver, device);
}

void readBits(DeviceAccess access, DeviceHandle& device, const char* description,
              PinLevelsView& view) {
  openDevice(access.driver, device, description);
  std::uint8_t state = 0;
  if (access.driver.getBitMode(device, &state) != DRIVER_OK) {
    access.notices.showNotice(READ_FAILED_NOTICE, ERROR_CAPTION);
    state = 0;
  }
  view.showLevels(decodePinLevels(state));
  closeDevice(access.driver, device);
}
