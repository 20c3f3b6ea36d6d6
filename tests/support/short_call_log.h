// A driver that passes every call on to another and notes it in short, as the end-to-end tests
// read the simulator's log: the operation, what it was asked and whether it failed, handles and
// times aside ("open Relay board", "open serial A1", "open location 0x00000213", "set 0x10",
// "get failed", "read-eeprom", "close"). So one table of console cases can be checked against
// the device bench in-process and against the simulator library under Wine.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "device/driver.h"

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
    char location[32];
    static_cast<void>(std::snprintf(location, sizeof location, "location 0x%08lX",
                                    static_cast<unsigned long>(key.location)));
    const std::string what = key.flags == OPEN_BY_LOCATION ? std::string(location)
                             : key.flags == OPEN_BY_SERIAL_NUMBER
                                 ? "serial " + std::string(key.text)
                                 : std::string(key.text);
    return note("open " + what, m_driver.open(key, handle));
  }
  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) override {
    char call[32];
    static_cast<void>(std::snprintf(
        call, sizeof call, mode == 0x20 ? "set 0x%02X" : "set 0x%02X mode=0x%02X", mask, mode));
    return note(call, m_driver.setBitMode(handle, mask, mode));
  }
  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override {
    return note("get", m_driver.getBitMode(handle, state));
  }
  DriverStatus close(DeviceHandle handle) override { return note("close", m_driver.close(handle)); }
  bool canReadEeprom() const override { return m_driver.canReadEeprom(); }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                              std::uint16_t* word) override {
    return note("read-eeprom", m_driver.readEepromWord(handle, offset, word));
  }

  const std::vector<std::string>& calls() const { return m_calls; }

 private:
  DriverStatus note(const std::string& call, DriverStatus status) {
    m_calls.push_back(status == DRIVER_OK ? call : call + " failed");
    return status;
  }

  Driver& m_driver;
  std::vector<std::string> m_calls;
};
