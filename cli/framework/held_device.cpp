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
    Outcome refusal = chooseNamedDevice(name, m_driver, m_host, m_chosen);
    if (!m_chosen) return refusal;
  }
  if (use == DeviceUse::CHOSEN || m_open) return Outcome::done();

  m_open.emplace(DeviceAccess{m_driver, m_notices}, m_slot, name.key(),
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
  forget();
  return Outcome::failed(EXIT_DEVICE_FAILED, m_notices.first);
}
