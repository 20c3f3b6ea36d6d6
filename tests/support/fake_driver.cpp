/*
 * Plays the driver from memory. The attach methods fill m_devices, open hands out numbered handles
 * kept in m_open, and the calls that take a handle fail once it is no longer there. Calls that
 * return a status log themselves through record before they answer, so failed ones are in the log
 * too. Faults set beforehand by a test decide whether a call fails and what it leaves in its
 * output arguments.
 */
#include "tests/support/fake_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr DriverStatus FAILED = 4;

// Pads to two digits but never cuts: 5 gives 0x05 and 0x213 gives 0x213.
std::string hex(unsigned value) {
  char text[16];
  static_cast<void>(std::snprintf(text, sizeof text, "0x%02X", value));
  return text;
}
std::string handleName(DeviceHandle handle) {
  return "handle=" + std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}
}  // namespace

void FakeDriver::attach(const std::string& description, std::uint32_t typeCode) {
  FakeDevice device;
  device.description = description;
  device.typeCode = typeCode;
  attach(device);
}

void FakeDriver::attach(const FakeDevice& device) {
  // Zeroed first, so that the copies below leave the rest of each text field as NULs.
  Device attached{};
  attached.record.typeCode = device.typeCode;
  attached.record.flags = device.openedElsewhere ? DEVICE_OPENED_ELSEWHERE : 0;
  attached.record.locationId = device.location;
  std::strncpy(attached.record.description, device.description.c_str(), DESCRIPTION_FIELD_SIZE - 1);
  // Copied without a terminator, so a serial number that fills the field ends without a NUL.
  std::memcpy(attached.record.serialNumber, device.serialNumber.data(),
              std::min(device.serialNumber.size(), SERIAL_NUMBER_FIELD_SIZE));
  attached.description = device.description;
  // Cut to the field's size, because open compares against this copy and a caller can know only
  // what the record holds.
  attached.serialNumber = device.serialNumber.substr(0, SERIAL_NUMBER_FIELD_SIZE);
  m_devices.push_back(attached);
}

void FakeDriver::attachUnterminated(char fill, std::uint32_t typeCode) {
  Device device{};
  device.record.typeCode = typeCode;
  std::memset(device.record.description, fill, DESCRIPTION_FIELD_SIZE);
  device.description.assign(DESCRIPTION_FIELD_SIZE, fill);
  m_devices.push_back(device);
}

// The count is written even when the call fails, and reportCount can make it differ from the
// devices that copyList delivers.
DriverStatus FakeDriver::buildList(std::uint32_t* count) {
  *count = m_reportedCount.value_or(static_cast<std::uint32_t>(m_devices.size()));
  record("build-list");
  return m_failBuildList ? FAILED : DRIVER_OK;
}

DriverStatus FakeDriver::copyList(DeviceInfoRecord* records, std::uint32_t* count) {
  record("copy-list count=" + std::to_string(*count));
  if (m_failCopyList) return FAILED;
  // On entry the count is the room in records, which bounds the copy. With room for 5, 3 devices,
  // deliverAtMost(2) and overstateDelivery(4), 2 records are copied and 6 are reported.
  std::uint32_t n = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(m_devices.size()));
  if (m_deliverAtMost) n = std::min(n, *m_deliverAtMost);
  for (std::uint32_t i = 0; i < n; ++i) records[i] = m_devices[i].record;
  *count = n + m_overstate;
  return DRIVER_OK;
}

DriverStatus FakeDriver::open(const DeviceKey& key, DeviceHandle* handle) {
  const bool byLocation = key.flags == OPEN_BY_LOCATION;
  // Unless the key goes by location its text is read here, so it must not be null.
  record("open " + (byLocation ? "location=" + hex(key.location) : key.text) +
         " flags=" + std::to_string(key.flags));
  // Flags other than these three match no device, so the open fails. The handle is not tied to the
  // device that matched.
  const bool known = std::any_of(m_devices.begin(), m_devices.end(), [&](const Device& d) {
    switch (key.flags) {
      case OPEN_BY_DESCRIPTION:
        return d.description == key.text;
      case OPEN_BY_SERIAL_NUMBER:
        return d.serialNumber == key.text;
      case OPEN_BY_LOCATION:
        return d.record.locationId == key.location;
    }
    return false;
  });
  if (m_failOpen || !known) return FAILED;
  // Numbers start at 1 and are not reused, so a closed handle stays invalid and no handle is null.
  m_open.push_back(m_nextHandle);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the fake numbers its handles
  *handle = reinterpret_cast<DeviceHandle>(m_nextHandle++);
  return DRIVER_OK;
}

DriverStatus FakeDriver::setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) {
  record("set-bit-mode " + handleName(handle) + " mask=" + hex(mask) + " mode=" + hex(mode));
  if (!isOpen(handle) || m_failSet) return FAILED;
  // Counted down only by sets on an open handle; a failed set leaves the last mask as it was.
  if (m_setsToFail > 0) {
    --m_setsToFail;
    return FAILED;
  }
  m_lastMask = mask;
  return DRIVER_OK;
}

DriverStatus FakeDriver::getBitMode(DeviceHandle handle, std::uint8_t* state) {
  record("get-bit-mode " + handleName(handle));
  if (!isOpen(handle)) return FAILED;
  // The test comes before the decrement: after failGetAfter(2) two gets pass, and the third finds
  // 0 and makes every later one fail too.
  if (m_getsBeforeFailing && (*m_getsBeforeFailing)-- <= 0) m_failGet = true;
  const bool failsOnce = m_getsToFail > 0;
  if (failsOnce) --m_getsToFail;
  // A failed get still writes the garbage byte, which shows up a caller that uses the state
  // without checking the status.
  if (m_failGet || failsOnce) {
    *state = m_garbageState;
    return FAILED;
  }
  *state = m_readBack ? m_readBack(m_lastMask) : m_pinState;
  return DRIVER_OK;
}

DriverStatus FakeDriver::close(DeviceHandle handle) {
  record("close " + handleName(handle));
  auto found = std::find(m_open.begin(), m_open.end(), reinterpret_cast<std::uintptr_t>(handle));
  if (found == m_open.end()) return FAILED;
  m_open.erase(found);
  return DRIVER_OK;
}

DriverStatus FakeDriver::readEepromWord(DeviceHandle handle, std::uint32_t offset,
                                        std::uint16_t* word) {
  record("read-eeprom " + handleName(handle) + " word=" + std::to_string(offset));
  // Comes before the handle check, so a library without the read answers this even for a closed
  // handle.
  if (!m_hasEepromRead) return EEPROM_READ_MISSING;
  if (!isOpen(handle) || offset >= EEPROM_WORD_COUNT ||
      (m_failEepromAt && offset >= *m_failEepromAt)) {
    return FAILED;
  }
  *word = m_eeprom[offset];
  return DRIVER_OK;
}

bool FakeDriver::isOpen(DeviceHandle handle) const {
  return std::find(m_open.begin(), m_open.end(), reinterpret_cast<std::uintptr_t>(handle)) !=
         m_open.end();
}

void FakeDriver::record(std::string call) {
  // Logged before the hook runs, so the hook already finds the call in calls().
  m_calls.push_back(std::move(call));
  if (m_onCall) m_onCall(m_calls.back());
}
