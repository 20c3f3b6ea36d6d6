#include "cli/pin_check.h"

#include <array>
#include <optional>
#include <string>

#include "cli/attached_devices.h"
#include "cli/console_notices.h"
#include "cli/exit_status.h"
#include "cli/remembered_levels.h"
#include "device/pin_transactions.h"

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

// Each pin alone driven High and read back, then Low and read back, one transaction each;
// nothing once a call has failed.
std::optional<Verdicts> judgeEachPin(DeviceAccess access, const ConsoleNotices& notices,
                                     const DeviceKey& key) {
  DeviceHandle device = nullptr;
  Verdicts verdicts{};
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    bool readBack[2] = {};
    for (int step = 0; step < 2; ++step) {
      setBits(access, device, key, onlyOutput(n, step == 0));
      if (notices.given()) return std::nullopt;
      RememberedLevels levels;
      readBits(access, device, key, levels);
      if (notices.given()) return std::nullopt;
      readBack[step] = levels.levels().high[n];
    }
    verdicts[n] = verdictOf(readBack[0], readBack[1]);
  }
  return verdicts;
}

void makeEveryPinAnInput(DeviceAccess access, const DeviceKey& key) {
  DeviceHandle device = nullptr;
  setBits(access, device, key, PinSettings{});
}

// "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok"
std::string verdictLine(const Verdicts& verdicts) {
  std::string line;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (n) line += ' ';
    line += "CBUS" + std::to_string(n) + "=" + verdictWord(verdicts[n]);
  }
  return line;
}

}  // namespace

int runCheck(const CliCommand& command, Driver& driver, CliHost& host) {
  const std::optional<DeviceKey> key = chooseNamedDevice(command.device, driver, host);
  if (!key) return EXIT_DEVICE_FAILED;
  ConsoleNotices notices(host);
  const std::optional<Verdicts> verdicts = judgeEachPin({driver, notices}, notices, *key);

  // Whatever happened, the pins are left as the dialog starts them; a failure already told is
  // not told twice.
  if (!verdicts) {
    QuietNotices quiet;
    makeEveryPinAnInput({driver, quiet}, *key);
    return EXIT_DEVICE_FAILED;
  }
  makeEveryPinAnInput({driver, notices}, *key);
  if (notices.given()) return EXIT_DEVICE_FAILED;

  host.out(verdictLine(*verdicts));
  for (PinVerdict verdict : *verdicts) {
    if (verdict != PinVerdict::OK) {
      host.err(PINS_DO_NOT_FOLLOW_NOTICE);
      return EXIT_DEVICE_FAILED;
    }
  }
  return EXIT_DONE;
}
