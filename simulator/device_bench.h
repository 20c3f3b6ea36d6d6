// The simulated devices behind the simulator library: the devices the scenario attaches, each
// with its four CBUS pins, and the handles opened on them. A device keeps its latched pins, and
// the time of its first open, while it stays attached across scenario re-reads; a handle on a
// device that was pulled fails. Time is the caller's clock, in microseconds.
// What the programs on one PC share (each device's pins, first open, and which process has it
// open) goes out through shared() and comes in through share(), so that a board open in one
// program is refused to another (status 3, and listed in use) as the real driver does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/driver.h"
#include "simulator/scenario.h"

class DeviceBench : public Driver {
 public:
  using Now = std::function<std::int64_t()>;
  explicit DeviceBench(Now now = [] { return std::int64_t{0}; }) : m_now(std::move(now)) {}

  // Replaces the attached devices; what is plugged in or pulled shows at the next list. A device
  // no longer attached forgets its pins: plugged in again, every pin is an input.
  void attach(const Scenario& scenario);

  // One device's state as every program sees it; `owner` is the process that has it open, 0
  // for none.
  struct SharedDevice {
    std::uint8_t outputs = 0;
    std::uint8_t highs = 0;
    int gets = 0;
    std::optional<std::int64_t> firstOpen;
    std::uint32_t owner = 0;
  };
  using SharedState = std::map<std::string, SharedDevice>;  // by device key
  // This process's number, for the devices it opens (0, the default: no other process).
  void runAs(std::uint32_t process) { m_process = process; }
  // The attached devices' state, each open here owned by this process.
  SharedState shared() const;
  // Takes the state every program sees: this process's own handles stay open.
  void share(const SharedState& state);
  // The key of the device a handle was opened on ("6/Bench/X1/16/0": type, description, serial
  // number, location, occurrence), as the log names it; empty for a handle not open.
  std::string boardOf(DeviceHandle handle) const;
  // The scenario's name for the bench.
  const std::string& benchName() const { return m_scenario.bench; }

  DriverStatus buildList(std::uint32_t* count) override;
  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override;
  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override;
  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) override;
  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override;
  DriverStatus close(DeviceHandle handle) override;
  bool canReadEeprom() const override { return true; }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                              std::uint16_t* word) override;

 private:
  using Pins = SharedDevice;
  struct Attached {
    SimulatedDevice device;
    std::string text;  // the description as the record carries it and the open matches it
  };

  struct Handle {
    std::string device;  // its key
    std::int64_t openedAt = 0;
  };

  const Attached* deviceFor(DeviceHandle handle) const;
  bool openHere(const std::string& key) const;
  bool ownedElsewhere(const std::string& key) const;
  std::string keyOf(std::size_t index) const;
  // Whether the device is pulled out now, and whether it has been since the time given.
  bool pulledOut(const std::string& key) const;
  bool pulledSince(const std::string& key, std::int64_t time) const;
  // The scenario's devices that are plugged in now, by index.
  std::vector<std::size_t> pluggedIn() const;

  Now m_now;
  Scenario m_scenario;
  std::map<std::string, Attached> m_attached;  // by key: type, description, occurrence
  std::map<std::string, Pins> m_pins;          // by key, kept across re-reads
  std::map<std::uintptr_t, Handle> m_open;
  std::uintptr_t m_nextHandle = 0x1000;
  std::uint32_t m_process = 0;
};
