#include "cli/pin_check.h"

#include <array>

#include "cli/console_notices.h"
#include "cli/exit_status.h"
#include "cli/remembered_levels.h"
#include "device/pin_transactions.h"

namespace {

PinSettings onlyOutput(int pin, bool high) {
  PinSettings settings{};
  settings.pins[pin] = {true, high};
  return settings;
}

}  // namespace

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

int runCheck(const CliCommand& command, Driver& driver, CliHost& host) {
  const char* description = command.description.c_str();
  ConsoleNotices notices(host);
  DeviceHandle device = nullptr;
  std::array<PinVerdict, CBUS_PIN_COUNT> verdicts{};

  for (int n = 0; n < CBUS_PIN_COUNT && !notices.given(); ++n) {
    bool readBack[2] = {};
    for (int step = 0; step < 2 && !notices.given(); ++step) {
      setBits({driver, notices}, device, description, onlyOutput(n, step == 0));
      if (notices.given()) break;
      RememberedLevels levels;
      readBits({driver, notices}, device, description, levels);
      readBack[step] = levels.levels().high[n];
    }
    verdicts[n] = verdictOf(readBack[0], readBack[1]);
  }

  if (notices.given()) {
    QuietNotices quiet;
    setBits({driver, quiet}, device, description, PinSettings{});
    return EXIT_DEVICE_FAILED;
  }
  setBits({driver, notices}, device, description, PinSettings{});
  if (notices.given()) return EXIT_DEVICE_FAILED;

  std::string line;
  bool allFollow = true;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (n) line += ' ';
    line += "CBUS" + std::to_string(n) + "=" + verdictWord(verdicts[n]);
    allFollow = allFollow && verdicts[n] == PinVerdict::OK;
  }
  host.out(line);
  if (allFollow) return EXIT_DONE;
  host.err(PINS_DO_NOT_FOLLOW_NOTICE);
  return EXIT_DEVICE_FAILED;
}
