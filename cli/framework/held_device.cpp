#include "cli/framework/held_device.h"

#include "cli/framework/attached_devices.h"
#include "cli/framework/device_lines.h"
#include "device/driver_status.h"

HeldDevice::HeldDevice(Driver& driver, const CommandHost& host, Failures failures)
    : m_driver(driver), m_host(host), m_notices(failures) {}

namespace {

// "the board "Hi-speed" is an FT232H: its pins are ACBUS5, ACBUS6, ACBUS8 and ACBUS9".
std::string otherPins(const ListedDevice& board) {
  const Chip chip = board.chip();
  return "the board \"" + board.description + "\" is " +
         (chip == Chip::X_SERIES ? "an X-series board" : std::string("an ") + chipName(chip)) +
         ": its pins are " + pinList(pinFamilyOf(chip));
}

}  // namespace

Outcome HeldDevice::prepare(const NamedDevice& name, DeviceUse use, Action::Needs needs,
                            std::optional<PinFamily> pinsNamed) {
  m_notices.first.clear();
  if (use == DeviceUse::NONE) return Outcome::done();
  // Told before anything is listed or opened: no device can help.
  if (needs == Action::Needs::EEPROM_READ && !m_driver.canReadEeprom()) {
    return Outcome::failed(EXIT_DEVICE_FAILED, NO_EEPROM_READ);
  }
  std::optional<ProvenKey> key;
  if (!m_chosen || (use == DeviceUse::HELD_OPEN && !m_open)) {
    std::optional<FoundBoard> found;
    Outcome refusal = findBoard(name, m_held, m_driver, m_host, found);
    if (!found) {
      m_chosen.reset();
      return refusal;
    }
    m_chosen = found->record;
    key = found->key;
  }
  // Told before the board is opened or anything is written.
  if (pinsNamed && *pinsNamed != pinFamilyOf(m_chosen->chip())) {
    return Outcome::failed(EXIT_USAGE, otherPins(*m_chosen));
  }
  // The EEPROM's layout is known for the FT232R only: another chip's is not read at all.
  if (needs == Action::Needs::EEPROM_READ && m_chosen->chip() != Chip::FT232R) {
    return Outcome::failed(EXIT_DEVICE_FAILED,
                           "the EEPROM check knows FT232R boards only; quorrel-cli check "
                           "--drive-pins " +
                               deviceWords(name) + " drives each pin instead");
  }
  if (use == DeviceUse::CHOSEN || m_open) return Outcome::done();

  m_open.emplace(DeviceAccess{m_driver, m_notices}, m_slot, key->key(),
                 DeviceScope::AfterFailedOpen::DO_NOTHING);
  if (m_open->opened()) return Outcome::done();
  Outcome refusal =
      Outcome::failed(EXIT_DEVICE_FAILED, openFailureLine(name, *m_chosen, m_open->openStatus()));
  forget();
  return refusal;
}

void HeldDevice::forget() {
  m_open.reset();
  m_chosen.reset();
}

Outcome HeldDevice::failed() {
  // The notice's own words, then, as for a failed open, what the driver answered and what to do.
  std::string words = m_notices.first;
  const DriverStatus status = m_open ? m_open->failedStatus() : DRIVER_OK;
  if (!words.empty() && status != DRIVER_OK) {
    words += " The driver answered " + driverStatusText(status) + "; " + driverStatusAdvice(status);
  }
  forget();
  return Outcome::failed(EXIT_DEVICE_FAILED, words);
}
