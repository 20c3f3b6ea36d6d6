// A driver that passes every call on to another and notes it in short (short_calls.h), as the
// end-to-end tests read the simulator's log. So one table of console cases can be checked against
// the device bench in-process and against the simulator library under Wine.
#pragma once

#include <string>
#include <vector>

#include "device/driver.h"
#include "tests/support/short_calls.h"

class ShortCallLog : public Driver {
 public:
  explicit ShortCallLog(Driver& driver) : m_driver(driver) {}

  DriverStatus buildList(std::uint32_t* count) override {
    return note("build-list", m_driver.buildList(count));
  }
  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override {
    return note("copy-list", m_driver.copyList(records, count));
  }
  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override {
    return note(short_calls::open(key.flags, key.text ? key.text : "", key.location),
                m_driver.open(key, handle));
  }
  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) override {
    return note(short_calls::set(mask, mode), m_driver.setBitMode(handle, mask, mode));
  }
  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override {
    return note(short_calls::get(), m_driver.getBitMode(handle, state));
  }
  DriverStatus close(DeviceHandle handle) override { return note("close", m_driver.close(handle)); }
  bool canReadEeprom() const override { return m_driver.canReadEeprom(); }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                              std::uint16_t* word) override {
    return note("read-eeprom", m_driver.readEepromWord(handle, offset, word));
  }

  const std::vector<std::string>& calls() const { return m_calls; }
  void forget() { m_calls.clear(); }

 private:
  DriverStatus note(const std::string& call, DriverStatus status) {
    m_calls.push_back(short_calls::outcome(call, status != DRIVER_OK));
    return status;
  }

  Driver& m_driver;
  std::vector<std::string> m_calls;
};
