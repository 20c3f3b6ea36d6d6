#include "cli/framework/held_device.h"

#include "cli/framework/attached_devices.h"
#include "cli/framework/device_lines.h"

HeldDevice::HeldDevice(Driver& driver, const CommandHost& host, Failures failures)
    : m_driver(driver), m_host(host), m_notices(failures) {}

Outcome HeldDevice::prepare(const NamedDevice& name, DeviceUse use, Action::Needs needs) {
  m_notices.first.clear();
  if (use == DeviceUse::NONE) return Outcome::done();
  // Told before anything is listed or opened: no device can help.
  if (needs == Action::Needs::EEPROM_READ && !m_driver.canReadEeprom()) {
    return Outcome::failed(EXIT_DEVICE_FAILED, NO_EEPROM_READ);
  }
  if (!m_chosen) {
    Outcome refusal = m_held ? chooseHeldDeviceAgain(name, *m_held, m_driver, m_host, m_chosen)
                             : chooseNamedDevice(name, m_driver, m_host, m_chosen);
    if (!m_chosen) return refusal;
    if (!m_held) m_held = m_chosen;
  }
  if (use == DeviceUse::CHOSEN || m_open) return Outcome::done();

  const bool bySerial = m_openedBefore && !m_held->serialNumber.empty();
  const DeviceKey key =
      bySerial ? DeviceKey{OPEN_BY_SERIAL_NUMBER, m_held->serialNumber.c_str(), 0} : name.key();
  m_open.emplace(DeviceAccess{m_driver, m_notices}, m_slot, key,
                 DeviceScope::AfterFailedOpen::DO_NOTHING);
  if (m_open->opened()) {
    m_openedBefore = true;
    return Outcome::done();
  }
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
  forget();
  return Outcome::failed(EXIT_DEVICE_FAILED, m_notices.first);
}
