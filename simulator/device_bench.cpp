/*
 * Answers the device driver's calls from a scenario instead of hardware. `attach` loads the
 * scenario and gives each device a text key, under which `m_attached` holds its description and
 * `m_pins` its changing state: owner, pin settings, first opening, reads so far. `open` issues a
 * number as handle and records in `m_open` which key it stands for; the calls on a handle go back
 * through that key. `shared` and `share` carry the changing state out of and into the bench, so
 * that several programs can act on the same devices.
 */
#include "simulator/device_bench.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "device/eeprom_image.h"

namespace {
constexpr DriverStatus INVALID_HANDLE = 1;
constexpr DriverStatus DEVICE_NOT_FOUND = 2;
constexpr DriverStatus DEVICE_NOT_OPENED = 3;
constexpr DriverStatus IO_ERROR = 4;
constexpr DriverStatus INVALID_PARAMETER = 6;
constexpr std::uint8_t CBUS_MODE = 0x20;

// An ordinary text is cut one byte short of the field, which leaves room for a NUL. An
// unterminated one is repeated until it fills the field exactly, with "#" standing in for an empty
// description, as repeating nothing would loop forever.
std::string fieldText(const SimulatedDevice& device) {
  if (!device.unterminated) return device.description.substr(0, DESCRIPTION_FIELD_SIZE - 1);
  std::string text;
  while (text.size() < DESCRIPTION_FIELD_SIZE)
    text += device.description.empty() ? "#" : device.description;
  return text.substr(0, DESCRIPTION_FIELD_SIZE);
}
// `text` is the description as the record carries it.
bool matches(const SimulatedDevice& device, const std::string& text, const DeviceKey& key) {
  switch (key.flags) {
    case OPEN_BY_DESCRIPTION:
      return text == key.text;
    case OPEN_BY_SERIAL_NUMBER:
      // A device without a serial number can't be opened by one, not even with an empty key.
      return !device.serialNumber.empty() && device.serialNumber == key.text;
    case OPEN_BY_LOCATION:
      return device.location == key.location;
  }
  return false;
}
// What a pin the scenario marks not-io= holds in the EEPROM when its function would be I/O:
// another function (TXDEN), so that the EEPROM says what the pin does.
constexpr std::uint8_t NOT_IO_FUNCTION = 0;

EepromWords eepromOf(const SimulatedDevice& device) {
  std::array<std::uint8_t, 4> functions = device.cbusFunctions;
  for (int n = 0; n < 4; ++n) {
    if ((device.notIoPins >> n & 1) && functions[n] == CBUS_IO_FUNCTION) {
      functions[n] = NOT_IO_FUNCTION;
    }
  }
  EepromWords words{};
  switch (device.eeprom) {
    case SimulatedDevice::Eeprom::BLANK:
      words.fill(0xFFFF);
      break;
    case SimulatedDevice::Eeprom::BAD_CHECKSUM:
      words = eepromImage(functions);
      // Flipping a bit, rather than storing a fixed value, makes the last word differ from the
      // sound image whatever the functions are.
      words[EEPROM_WORD_COUNT - 1] ^= 0x0100;
      break;
    case SimulatedDevice::Eeprom::VALID:
      words = eepromImage(functions);
      break;
  }
  return words;
}

// The pins, bits 0-3, that do not follow the mask: those the scenario says, and those the
// EEPROM does not make I/O pins (a chip whose EEPROM is blank or unsound makes none).
unsigned pinsNotIo(const SimulatedDevice& device) {
  // Without a valid EEPROM the functions in the scenario count for nothing. With one, the two
  // reasons add up: `notIoPins` 0x1 and another function on pin 2 give 0x5.
  if (device.eeprom != SimulatedDevice::Eeprom::VALID) return 0x0F;
  unsigned pins = device.notIoPins;
  for (int n = 0; n < 4; ++n) {
    if (device.cbusFunctions[n] != CBUS_IO_FUNCTION) pins |= 1u << n;
  }
  return pins;
}

}  // namespace

// The scenario is stored first because `keyOf` reads it. Devices found again under the same key
// keep their pin state; the state of the others is dropped. Open handles stay in `m_open`, so a
// handle whose device has gone fails in `deviceFor` but can still be closed.
void DeviceBench::attach(const Scenario& scenario) {
  m_scenario = scenario;
  m_attached.clear();
  for (std::size_t i = 0; i < m_scenario.devices.size(); ++i) {
    m_attached[keyOf(i)] = {m_scenario.devices[i], fieldText(m_scenario.devices[i])};
  }
  for (auto pins = m_pins.begin(); pins != m_pins.end();) {
    pins = m_attached.count(pins->first) ? std::next(pins) : m_pins.erase(pins);
  }
}

bool DeviceBench::openHere(const std::string& key) const {
  return std::any_of(m_open.begin(), m_open.end(),
                     [&](const auto& open) { return open.second.device == key; });
}

// Owner 0 means that no program has the device open.
bool DeviceBench::ownedElsewhere(const std::string& key) const {
  const auto pins = m_pins.find(key);
  return pins != m_pins.end() && pins->second.owner != 0 && pins->second.owner != m_process;
}

// Ownership is worked out from the open handles, not copied: a device open here is ours, and a
// leftover claim of ours without a handle is cleared. Another program's claim passes through
// unchanged.
DeviceBench::SharedState DeviceBench::shared() const {
  SharedState state;
  for (const auto& attached : m_attached) {
    const auto pins = m_pins.find(attached.first);
    SharedDevice device = pins == m_pins.end() ? SharedDevice{} : pins->second;
    if (openHere(attached.first)) {
      device.owner = m_process;
    } else if (device.owner == m_process) {
      device.owner = 0;
    }
    state[attached.first] = device;
  }
  return state;
}

// Replaces the whole pin state, so changes made here since the last `shared` are lost unless
// `state` contains them. Devices that are not attached here are ignored.
void DeviceBench::share(const SharedState& state) {
  m_pins.clear();
  for (const auto& device : state) {
    if (m_attached.count(device.first)) m_pins[device.first] = device.second;
  }
}

std::string DeviceBench::boardOf(DeviceHandle handle) const {
  const auto open = m_open.find(reinterpret_cast<std::uintptr_t>(handle));
  return open == m_open.end() ? "" : open->second.device;
}

// The key is built from what identifies a device, not from its place in the list, so reordering
// different devices or changing their levels keeps it. Identical devices are told apart by
// counting the equal ones before them: three twins end in /0, /1 and /2.
std::string DeviceBench::keyOf(std::size_t index) const {
  const SimulatedDevice& device = m_scenario.devices[index];
  const auto same = [&](const SimulatedDevice& other) {
    return other.typeCode == device.typeCode && other.description == device.description &&
           other.serialNumber == device.serialNumber && other.location == device.location;
  };
  const auto begin = m_scenario.devices.begin();
  const auto occurrence = std::count_if(begin, begin + static_cast<std::ptrdiff_t>(index), same);
  return std::to_string(device.typeCode) + "/" + device.description + "/" + device.serialNumber +
         "/" + std::to_string(device.location) + "/" + std::to_string(occurrence);
}

// True once the device has been pulled out after `time`, and it stays true when the device is
// plugged in again. With a first opening at 1000 and `unpluggedAfter` 500, a handle opened at 1000
// is dead from 1500 on, while one opened at 1700 works. A negative `unpluggedAfter` means never
// pulled.
bool DeviceBench::pulledSince(const std::string& key, std::int64_t time) const {
  const SimulatedDevice& device = m_attached.at(key).device;
  const auto pins = m_pins.find(key);
  if (device.unpluggedAfter < 0 || pins == m_pins.end() || !pins->second.firstOpen) return false;
  const std::int64_t pulled = *pins->second.firstOpen + device.unpluggedAfter;
  return time < pulled && m_now() >= pulled;
}

// True only during the absence: with the first opening at 1000, `unpluggedAfter` 500 and
// `unpluggedFor` 200, from 1500 up to but not including 1700.
bool DeviceBench::pulledOut(const std::string& key) const {
  const SimulatedDevice& device = m_attached.at(key).device;
  const auto pins = m_pins.find(key);
  if (device.unpluggedAfter < 0 || pins == m_pins.end() || !pins->second.firstOpen) return false;
  const std::int64_t pulled = *pins->second.firstOpen + device.unpluggedAfter;
  const std::int64_t now = m_now();
  return now >= pulled && now < pulled + device.unpluggedFor;
}

std::vector<std::size_t> DeviceBench::pluggedIn() const {
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < m_scenario.devices.size(); ++i) {
    if (!pulledOut(keyOf(i))) indexes.push_back(i);
  }
  return indexes;
}

DriverStatus DeviceBench::buildList(std::uint32_t* count) {
  if (!count) return INVALID_PARAMETER;
  *count = static_cast<std::uint32_t>(pluggedIn().size());
  return m_scenario.failBuildList ? IO_ERROR : DRIVER_OK;
}

DriverStatus DeviceBench::copyList(DeviceInfoRecord* records, std::uint32_t* count) {
  if (!records || !count) return INVALID_PARAMETER;
  if (m_scenario.failCopyList) return IO_ERROR;
  const std::vector<std::size_t> plugged = pluggedIn();
  const std::size_t attached = plugged.size();
  // The `min` keeps the unsigned subtraction from wrapping. With three devices plugged in and
  // `shortList` 1, `buildList` announces three and this call delivers at most two.
  const std::size_t available = attached - std::min<std::size_t>(attached, m_scenario.shortList);
  const std::uint32_t delivered =
      static_cast<std::uint32_t>(std::min<std::size_t>(*count, available));
  for (std::uint32_t i = 0; i < delivered; ++i) {
    const Attached& device = m_attached.at(keyOf(plugged[i]));
    DeviceInfoRecord record{};
    record.typeCode = device.device.typeCode;
    const bool elsewhere = device.device.inUse || ownedElsewhere(keyOf(plugged[i]));
    record.flags = elsewhere ? DEVICE_OPENED_ELSEWHERE : 0;
    record.locationId = device.device.location;
    // The record starts zeroed, so a shorter serial number ends in a NUL; one that fills the field
    // has none.
    std::memcpy(record.serialNumber, device.device.serialNumber.data(),
                std::min(device.device.serialNumber.size(), SERIAL_NUMBER_FIELD_SIZE));
    // Needs no limit, since `fieldText` never returns more than the field holds.
    std::memcpy(record.description, device.text.data(), device.text.size());
    records[i] = record;
  }
  *count = delivered;
  return DRIVER_OK;
}

DriverStatus DeviceBench::open(const DeviceKey& key, DeviceHandle* handle) {
  const bool byText = key.flags == OPEN_BY_DESCRIPTION || key.flags == OPEN_BY_SERIAL_NUMBER;
  if (!handle || (byText && !key.text) || (!byText && key.flags != OPEN_BY_LOCATION)) {
    return INVALID_PARAMETER;
  }
  for (std::size_t i = 0; i < m_scenario.devices.size(); ++i) {
    const std::string name = keyOf(i);
    const Attached& device = m_attached.at(name);
    // The first match in scenario order decides the result; a later twin is tried only when an
    // earlier one is pulled out.
    if (!matches(device.device, device.text, key) || pulledOut(name)) continue;
    if (device.device.failOpen) return device.device.openFailure;
    // Open in another program: the driver opens a device for one program at a time.
    if (ownedElsewhere(name)) return DEVICE_NOT_OPENED;
    Pins& pins = m_pins[name];
    // Set once per device: reopening restarts neither the unplugging nor the later input levels,
    // which are both timed from here. A refused open does not start them.
    if (!pins.firstOpen) pins.firstOpen = m_now();
    pins.owner = m_process;
    m_open[m_nextHandle] = {name, m_now()};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the simulator numbers its handles
    *handle = reinterpret_cast<DeviceHandle>(m_nextHandle);
    // Numbers are not reused after a close, so a stale handle is not mistaken for a newer one.
    m_nextHandle += 0x10;
    return DRIVER_OK;
  }
  return DEVICE_NOT_FOUND;
}

const DeviceBench::Attached* DeviceBench::deviceFor(DeviceHandle handle) const {
  const auto open = m_open.find(reinterpret_cast<std::uintptr_t>(handle));
  if (open == m_open.end()) return nullptr;
  const auto attached = m_attached.find(open->second.device);
  // The attachment is checked first because `pulledSince` looks the key up with `at`, which throws
  // for a device that is not attached.
  if (attached == m_attached.end() || pulledSince(open->second.device, open->second.openedAt)) {
    return nullptr;
  }
  return &attached->second;
}

DriverStatus DeviceBench::setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) {
  const Attached* device = deviceFor(handle);
  if (!device) return INVALID_HANDLE;
  if (device->device.failSet || mode != CBUS_MODE) return IO_ERROR;
  Pins& pins = m_pins[m_open.at(reinterpret_cast<std::uintptr_t>(handle)).device];
  // Both halves are replaced whole, nothing is merged with the previous mask. 0x21 makes pin 1 an
  // output driven Low; the High bit of pin 0 is kept but has no effect while that pin is an input.
  pins.outputs = mask >> 4;
  pins.highs = mask & 0x0F;
  return DRIVER_OK;
}

DriverStatus DeviceBench::getBitMode(DeviceHandle handle, std::uint8_t* state) {
  const Attached* device = deviceFor(handle);
  if (!device) return INVALID_HANDLE;
  if (!state) return INVALID_PARAMETER;
  Pins& pins = m_pins[m_open.at(reinterpret_cast<std::uintptr_t>(handle)).device];
  const SimulatedDevice& model = device->device;
  // Successful reads are counted per device, not per handle. A limit of 2 lets two reads succeed
  // and fails the third; a negative limit means none.
  const bool worn = model.getsBeforeFailing >= 0 && pins.gets >= model.getsBeforeFailing;
  if (model.failGet || worn) return IO_ERROR;
  ++pins.gets;
  unsigned inputs = model.inputLevels;
  if (pins.firstOpen) {
    const std::int64_t since = m_now() - *pins.firstOpen;
    for (const SimulatedDevice::LaterInputs& later : model.laterInputs) {
      // The last entry in the list whose time has come wins, so the order of the list matters, not
      // only the times.
      if (since >= later.after) inputs = later.levels;
    }
  }
  // Only I/O pins that are outputs follow the mask; every other pin reads the scenario's level.
  const unsigned driven = pins.outputs & ~pinsNotIo(model);
  const unsigned levels = (pins.highs & driven) | (inputs & ~driven);
  // Bits 4-7 carry the directions, which a reader must ignore.
  *state = static_cast<std::uint8_t>((pins.outputs << 4) | (levels & 0x0F));
  return DRIVER_OK;
}

// Looks the handle up directly, not through `deviceFor`, so that a handle to a pulled device can
// still be closed.
DriverStatus DeviceBench::close(DeviceHandle handle) {
  const auto open = m_open.find(reinterpret_cast<std::uintptr_t>(handle));
  if (open == m_open.end()) return INVALID_HANDLE;
  // Copied because erasing the entry destroys the string it holds.
  const std::string key = open->second.device;
  m_open.erase(open);
  const auto pins = m_pins.find(key);
  // The device is released only with this program's last handle to it; its pin settings remain.
  if (pins != m_pins.end() && pins->second.owner == m_process && !openHere(key)) {
    pins->second.owner = 0;
  }
  return DRIVER_OK;
}

DriverStatus DeviceBench::readEepromWord(DeviceHandle handle, std::uint32_t offset,
                                         std::uint16_t* word) {
  const Attached* device = deviceFor(handle);
  if (!device) return INVALID_HANDLE;
  if (!word || offset >= EEPROM_WORD_COUNT) return INVALID_PARAMETER;
  if (device->device.failEepromRead) return device->device.eepromReadFailure;
  *word = eepromOf(device->device)[offset];
  return DRIVER_OK;
}
