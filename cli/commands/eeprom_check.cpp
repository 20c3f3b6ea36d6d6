#include "cli/commands/eeprom_check.h"

#include <string>

#include "cli/framework/device_lines.h"
#include "device/driver_status.h"
#include "device/eeprom_image.h"

namespace {

// "CBUS1 and CBUS3", "CBUS0, CBUS1 and CBUS2"; empty when every pin is I/O.
std::string pinsNotIo(const CbusFunctions& functions) {
  std::string pins;
  int count = 0;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) count += functions[n] != CBUS_IO_FUNCTION;
  int named = 0;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (functions[n] == CBUS_IO_FUNCTION) continue;
    if (named) pins += named + 1 == count ? " and " : ", ";
    pins += "CBUS" + std::to_string(n);
    ++named;
  }
  return pins;
}

}  // namespace

// Each in one line of 80 columns with the prefix; the user guide says how to set the pins (with
// the device maker's EEPROM tool, then unplug the board and plug it back in).
Outcome runEepromCheck(CommandContext& context) {
  EepromWords words{};
  const DeviceScope::EepromRead read = context.device.open()->readEeprom(words);
  if (read.words < EEPROM_WORD_COUNT) {
    return Outcome::failed(EXIT_DEVICE_FAILED, "could not read the EEPROM: the driver answered " +
                                                   driverStatusText(read.status) + "; " +
                                                   driverStatusAdvice(read.status));
  }
  const EepromVerdict verdict = judgeEeprom(words);
  switch (verdict.kind) {
    case EepromVerdict::Kind::BLANK:
      return Outcome::failed(EXIT_DEVICE_FAILED,
                             "the EEPROM is blank, so no CBUS pin is an I/O pin; program it");
    case EepromVerdict::Kind::CHECKSUM_WRONG:
      return Outcome::failed(EXIT_DEVICE_FAILED,
                             "the EEPROM's checksum is wrong: program the EEPROM again");
    case EepromVerdict::Kind::VALID:
      break;
  }
  const std::string notIo = pinsNotIo(verdict.functions);
  if (notIo.empty()) return Outcome::done(verdict.functions);
  const bool one = notIo.find(' ') == std::string::npos;
  return Outcome::failed(
      EXIT_DEVICE_FAILED,
      notIo + (one ? " is not an I/O pin; set it to io" : " are not I/O pins; set them to io"),
      verdict.functions);
}
