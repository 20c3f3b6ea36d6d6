// An in-memory driver for tests: a set of attached devices, faults on demand, and a log of
// every call in the order it was made, one line each ("open Alpha flags=2", "close handle=1").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/driver.h"
#include "device/eeprom_image.h"

// A device as the fake lists it. A serial number of 16 characters or more fills its field with no
// NUL.
struct FakeDevice {
  std::string description;
  std::string serialNumber;
  std::uint32_t location = 0;
  bool openedElsewhere = false;
  std::uint32_t typeCode = 6;
};

class FakeDriver : public Driver {
 public:
  void attach(const std::string& description, std::uint32_t typeCode = 6);
  void attach(const FakeDevice& device);
  // Every device pulled out: none is listed or opens until attached again.
  void detachAll() { m_devices.clear(); }
  // A description that fills its whole field with `fill` and has no NUL.
  void attachUnterminated(char fill, std::uint32_t typeCode = 6);

  void failBuildList() { m_failBuildList = true; }
  void failCopyList() { m_failCopyList = true; }
  void reportCount(std::uint32_t count) { m_reportedCount = count; }
  void deliverAtMost(std::uint32_t count) { m_deliverAtMost = count; }
  // copy-list claims more records than it was asked for.
  void overstateDelivery(std::uint32_t extra) { m_overstate = extra; }
  void failOpen() { m_failOpen = true; }
  void failSet() { m_failSet = true; }
  // The next `count` sets fail, the ones after work.
  void failSets(int count) { m_setsToFail = count; }
  void failGet(std::uint8_t garbage = 0) {
    m_failGet = true;
    m_garbageState = garbage;
  }
  // Gets after the first `reads` fail.
  void failGetAfter(int reads) { m_getsBeforeFailing = reads; }
  // The next `count` gets fail, the ones after work.
  void failGets(int count) { m_getsToFail = count; }
  void setPinState(std::uint8_t state) { m_pinState = state; }
  // The state byte a get reads, made from the last mask that was set.
  void readBack(std::function<std::uint8_t(std::uint8_t mask)> pins) {
    m_readBack = std::move(pins);
  }

  // The EEPROM every device reads (a valid one with all four pins I/O unless told otherwise);
  // reads fail from word `offset` on; a library without the read.
  void setEeprom(const EepromWords& words) { m_eeprom = words; }
  void failEepromReadAt(std::uint32_t offset) { m_failEepromAt = offset; }
  void lackEepromRead() { m_hasEepromRead = false; }

  // Runs as each call comes in, after it is logged: a test's clock can note or pass time there.
  void onEveryCall(std::function<void(const std::string& call)> hook) {
    m_onCall = std::move(hook);
  }

  const std::vector<std::string>& calls() const { return m_calls; }
  void forgetCalls() { m_calls.clear(); }

  DriverStatus buildList(std::uint32_t* count) override;
  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override;
  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override;
  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) override;
  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override;
  DriverStatus close(DeviceHandle handle) override;
  bool canReadEeprom() const override { return m_hasEepromRead; }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                              std::uint16_t* word) override;

 private:
  struct Device {
    DeviceInfoRecord record;
    std::string description;
    std::string serialNumber;
  };
  bool isOpen(DeviceHandle handle) const;
  void record(std::string call);

  std::vector<Device> m_devices;
  std::vector<std::uintptr_t> m_open;
  std::uintptr_t m_nextHandle = 1;
  std::vector<std::string> m_calls;
  std::optional<std::uint32_t> m_reportedCount;
  std::optional<std::uint32_t> m_deliverAtMost;
  std::uint32_t m_overstate = 0;
  std::uint8_t m_pinState = 0;
  std::uint8_t m_garbageState = 0;
  std::uint8_t m_lastMask = 0;
  std::function<std::uint8_t(std::uint8_t)> m_readBack;
  std::function<void(const std::string&)> m_onCall;
  std::optional<int> m_getsBeforeFailing;
  bool m_failBuildList = false;
  bool m_failCopyList = false;
  bool m_failOpen = false;
  bool m_failSet = false;
  int m_setsToFail = 0;
  int m_getsToFail = 0;
  bool m_failGet = false;
  EepromWords m_eeprom =
      eepromImage({CBUS_IO_FUNCTION, CBUS_IO_FUNCTION, CBUS_IO_FUNCTION, CBUS_IO_FUNCTION});
  std::optional<std::uint32_t> m_failEepromAt;
  bool m_hasEepromRead = true;
};
