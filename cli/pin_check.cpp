#include "cli/pin_check.h"

#include <array>
#include <optional>
#include <string>

#include "cli/attached_devices.h"
#include "cli/console_notices.h"
#include "cli/exit_status.h"
#include "cli/levels_line.h"
#include "device/open_device.h"

namespace {

// For the last write after a failure: its own failure must not add a second line.
class QuietNotices : public NoticeSink {
 public:
  void showNotice(const char*, const char*) override {}
};

enum class PinVerdict { OK, STUCK_HIGH, STUCK_LOW, INVERTED };
using Verdicts = std::array<PinVerdict, CBUS_PIN_COUNT>;

// From the level read while the pin was driven High and the one read while it was driven Low.
PinVerdict verdictOf(bool readWhileHigh, bool readWhileLow) {
  if (readWhileHigh && !readWhileLow) return PinVerdict::OK;
  if (readWhileHigh) return PinVerdict::STUCK_HIGH;
  return readWhileLow ? PinVerdict::INVERTED : PinVerdict::STUCK_LOW;
}

const char* verdictWord(PinVerdict verdict) {
  switch (verdict) {
    case PinVerdict::OK:
      return "ok";
    case PinVerdict::STUCK_HIGH:
      return "stuck-high";
    case PinVerdict::STUCK_LOW:
      return "stuck-low";
    case PinVerdict::INVERTED:
      return "inverted";
  }
  return "";
}

PinSettings onlyOutput(int pin, bool high) {
  PinSettings settings{};
  settings.pins[pin] = {true, high};
  return settings;
}

// One transaction after another on the device the key names; the first failure ends them. A
// quiet one tells no failure: it only undoes, after a failure already told.
class Transactions {
 public:
  enum class Failures { TOLD, QUIET };
  Transactions(CommandContext& context, Failures failures)
      : m_context(context),
        m_access{context.driver,
                 failures == Failures::TOLD ? static_cast<NoticeSink&>(context.notices) : m_quiet} {
  }

  bool write(const PinSettings& settings) {
    return transaction([&](OpenDevice& device) { return device.write(settings); });
  }
  bool read(PinLevels& levels) {
    return transaction([&](OpenDevice& device) { return device.read(levels); });
  }
  // Whether a write has reached the device, so that there is something to undo.
  bool wrote() const { return m_wrote; }

 private:
  template <class Call>
  bool transaction(Call call) {
    DeviceHandle slot = nullptr;
    std::optional<OpenDevice> device;
    if (!openNamedDevice(device, slot, m_access, m_context.command.device, *m_context.device)) {
      return false;
    }
    m_wrote = true;
    return call(*device);
  }

  CommandContext& m_context;
  QuietNotices m_quiet;
  DeviceAccess m_access;
  bool m_wrote = false;
};

// Each pin alone driven High and read back, then Low and read back; nothing once a call has
// failed or a stop was asked for.
std::optional<Verdicts> judgeEachPin(Transactions& steps, const CliHost& host) {
  Verdicts verdicts{};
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

// "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok"
std::string verdictLine(const Verdicts& verdicts) {
  return pinsLine([&](int n) { return verdictWord(verdicts[n]); });
}

}  // namespace

int runCheck(CommandContext& context) {
  CliHost& host = context.host;
  Transactions steps(context, Transactions::Failures::TOLD);
  const std::optional<Verdicts> verdicts = judgeEachPin(steps, host);

  // Whatever happened once a write was made, the pins are left as the dialog starts them; a
  // failure already told is not told twice.
  if (!verdicts) {
    if (steps.wrote()) Transactions(context, Transactions::Failures::QUIET).write(PinSettings{});
    return EXIT_DEVICE_FAILED;
  }
  if (!steps.write(PinSettings{})) return EXIT_DEVICE_FAILED;

  host.out(verdictLine(*verdicts));
  for (PinVerdict verdict : *verdicts) {
    if (verdict != PinVerdict::OK) {
      host.err(PINS_DO_NOT_FOLLOW_NOTICE);
      return EXIT_DEVICE_FAILED;
    }
  }
  return EXIT_DONE;
}
