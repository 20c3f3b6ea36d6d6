/*
 * Ties a device handle to a scope and turns a failed bit-mode call into a notice and a false
 * result. The handle lives in the caller's slot, which the open, the calls and the close all use.
 */
#include "device/open_device.h"

#include <cstdint>

#include "pins/bit_mode_byte.h"

OpenDevice::OpenDevice(DeviceAccess access, DeviceHandle& slot, const DeviceKey& key)
    : m_access(access), m_slot(slot) {
  if (key.namesDevice()) m_access.driver.open(key, &m_slot);
}

OpenDevice::~OpenDevice() {
  m_access.driver.close(m_slot);
  m_slot = nullptr;
}

bool OpenDevice::write(const PinSettings& settings) {
  if (m_access.driver.setBitMode(m_slot, encodePinMask(settings), CBUS_BITBANG_MODE) == DRIVER_OK) {
    return true;
  }
  m_access.notices.showNotice(WRITE_FAILED_NOTICE, ERROR_CAPTION);
  return false;
}

bool OpenDevice::read(PinLevels& levels) {
  std::uint8_t state = 0;
  const bool ok = m_access.driver.getBitMode(m_slot, &state) == DRIVER_OK;
  if (!ok) {
    m_access.notices.showNotice(READ_FAILED_NOTICE, ERROR_CAPTION);
    // Drops whatever a failed call may have left in the byte.
    state = 0;
  }
  levels = decodePinLevels(state);
  return ok;
}
