/*
 * Ties a device's open and close to one scope and gates the calls in between. The constructor's
 * open fills the caller's slot, and write, read, readEeprom and the destructor pass that handle
 * on. callsDriver() decides for all four whether the driver is reached after a failed open.
 */
#include "device/device_scope.h"

#include <cstdint>

#include "pins/bit_mode_byte.h"

DeviceScope::DeviceScope(DeviceAccess access, DeviceHandle& slot, const DeviceKey& key,
                         AfterFailedOpen afterFailure)
    : m_access(access), m_slot(slot), m_afterFailure(afterFailure) {
  if (key.namesDevice()) m_openStatus = m_access.driver.open(key, &m_slot);
}

DeviceScope::~DeviceScope() {
  if (callsDriver()) m_access.driver.close(m_slot);
  m_slot = nullptr;
}

bool DeviceScope::callsDriver() const {
  return opened() || m_afterFailure == AfterFailedOpen::CALL_ANYWAY;
}

bool DeviceScope::write(const PinSettings& settings) {
  if (callsDriver()) {
    m_failedStatus = m_access.driver.setBitMode(m_slot, encodePinMask(settings), CBUS_BITBANG_MODE);
    if (m_failedStatus == DRIVER_OK) return true;
  }
  m_access.notices.showNotice(WRITE_FAILED_NOTICE, ERROR_CAPTION);
  return false;
}

bool DeviceScope::read(PinLevels& levels) {
  std::uint8_t state = 0;
  if (callsDriver()) m_failedStatus = m_access.driver.getBitMode(m_slot, &state);
  // Asks callsDriver() again because a skipped call leaves m_failedStatus as it was, possibly
  // DRIVER_OK, which must not pass for a reading.
  const bool ok = callsDriver() && m_failedStatus == DRIVER_OK;
  if (!ok) {
    m_access.notices.showNotice(READ_FAILED_NOTICE, ERROR_CAPTION);
    state = 0;
  }
  levels = decodePinLevels(state);
  return ok;
}

DeviceScope::EepromRead DeviceScope::readEeprom(EepromWords& words) {
  if (!callsDriver()) return {0, m_openStatus};
  for (std::size_t offset = 0; offset < EEPROM_WORD_COUNT; ++offset) {
    const DriverStatus status =
        m_access.driver.readEepromWord(m_slot, static_cast<std::uint32_t>(offset), &words[offset]);
    // offset equals the number of words already stored: a failure at offset 5 returns 5, with
    // words 0 to 4 filled.
    if (status != DRIVER_OK) return {offset, status};
  }
  return {EEPROM_WORD_COUNT, DRIVER_OK};
}
