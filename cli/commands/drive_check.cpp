#include "cli/commands/drive_check.h"

#include <optional>

#include "device/device_scope.h"

namespace {

// From the level read while the pin was driven High and the one read while it was driven Low.
PinVerdict verdictOf(bool readWhileHigh, bool readWhileLow) {
  if (readWhileHigh && !readWhileLow) return PinVerdict::OK;
  if (readWhileHigh) return PinVerdict::STUCK_HIGH;
  return readWhileLow ? PinVerdict::INVERTED : PinVerdict::STUCK_LOW;
}

PinSettings onlyOutput(int pin, bool high) {
  PinSettings settings{};
  settings.pins[pin] = {true, high};
  return settings;
}

// One transaction after another on the device the name chose, each opened and closed by the
// device's own preparation; the first failure ends them and is kept.
class Transactions {
 public:
  Transactions(HeldDevice& device, const NamedDevice& name) : m_device(device), m_name(name) {}

  bool write(const PinSettings& settings) {
    return transaction([&](DeviceScope& device) {
      // Made, if it failed, it may still have reached the device.
      m_wrote = true;
      return device.write(settings);
    });
  }
  bool read(PinLevels& levels) {
    return transaction([&](DeviceScope& device) { return device.read(levels); });
  }
  // Whether a write was made on an open device, so that there may be something to undo.
  bool wrote() const { return m_wrote; }
  // The first failure; status 1 with no words when a stop ended the transactions.
  const Outcome& failure() const { return m_failure; }

 private:
  template <class Call>
  bool transaction(Call call) {
    Outcome prepared =
        m_device.prepare(m_name, DeviceUse::HELD_OPEN, Action::Needs::SIX_OPERATIONS);
    if (prepared.status != EXIT_DONE) {
      m_failure = std::move(prepared);
      return false;
    }
    const bool done = call(*m_device.open());
    if (!done) m_failure = m_device.failed();
    m_device.close();
    return done;
  }

  HeldDevice& m_device;
  const NamedDevice& m_name;
  bool m_wrote = false;
  Outcome m_failure = Outcome::failed(EXIT_DEVICE_FAILED, "");
};

// Each pin alone driven High and read back, then Low and read back; nothing once a call has
// failed or a stop was asked for.
std::optional<PinVerdicts> judgeEachPin(Transactions& steps, const CommandHost& host) {
  PinVerdicts verdicts{};
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    bool readBack[2] = {};
    for (int step = 0; step < 2; ++step) {
      PinLevels levels;
      if (host.stopRequested() || !steps.write(onlyOutput(n, step == 0)) || host.stopRequested() ||
          !steps.read(levels)) {
        return std::nullopt;
      }
      readBack[step] = levels.high[n];
    }
    verdicts[n] = verdictOf(readBack[0], readBack[1]);
  }
  return verdicts;
}

}  // namespace

Outcome runDriveCheck(CommandContext& context) {
  const NamedDevice& name = context.command.device;
  Transactions steps(context.device, name);
  const std::optional<PinVerdicts> verdicts = judgeEachPin(steps, context.host);

  // Whatever happened once a write was made, the pins are left as the dialog starts them; a
  // failure already noted is not noted twice.
  if (!verdicts) {
    if (steps.wrote()) {
      HeldDevice quiet(context.driver, context.host, HeldDevice::Failures::QUIET);
      quiet.holdSame(context.device);
      Transactions(quiet, name).write(PinSettings{});
    }
    return steps.failure();
  }
  if (!steps.write(PinSettings{})) return steps.failure();

  for (PinVerdict verdict : *verdicts) {
    if (verdict != PinVerdict::OK) {
      return Outcome::failed(EXIT_DEVICE_FAILED, PINS_DO_NOT_FOLLOW_NOTICE, *verdicts);
    }
  }
  return Outcome::done(*verdicts);
}
