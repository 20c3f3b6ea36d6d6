/*
 * Reads the EEPROM words from the open device, has them judged, and turns the verdict into output
 * and an exit status. A short read, a blank image and a wrong checksum each end the run before the
 * functions are printed. Only a valid image reaches the two text helpers.
 */
#include "cli/eeprom_check.h"

#include <string>

#include "cli/exit_status.h"
#include "cli/levels_line.h"
#include "device/eeprom_image.h"

namespace {

constexpr const char* HOW_TO_SET_THEM =
    "with the device maker's EEPROM tool, then unplug the board and plug it back in (the chip "
    "reads its EEPROM only when it starts)";

// "CBUS0=io CBUS1=txled CBUS2=io CBUS3=pwren"
std::string functionsLine(const CbusFunctions& functions) {
  return pinsLine([&](int n) { return cbusFunctionName(functions[n]); });
}

// "CBUS1 and CBUS3", "CBUS0, CBUS1 and CBUS2"; empty when every pin is I/O.
std::string pinsNotIo(const CbusFunctions& functions) {
  std::string pins;
  int count = 0;
  // Counted first, because the separator depends on how many pins will be named.
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) count += functions[n] != CBUS_IO_FUNCTION;
  int named = 0;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (functions[n] == CBUS_IO_FUNCTION) continue;
    // With three pins, the second gets a comma (1 + 1 is not 3) and the third " and " (2 + 1 is
    // 3).
    if (named) pins += named + 1 == count ? " and " : ", ";
    pins += "CBUS" + std::to_string(n);
    ++named;
  }
  return pins;
}

}  // namespace

int runEepromCheck(CommandContext& context) {
  CliHost& host = context.host;
  EepromWords words{};
  const std::size_t readUpTo = context.open->readEeprom(words);
  // A result below the full count is also the index of the word that failed.
  if (readUpTo < EEPROM_WORD_COUNT) {
    host.err("quorrel-cli: could not read the EEPROM: the driver failed to read word " +
             std::to_string(readUpTo));
    return EXIT_DEVICE_FAILED;
  }
  const EepromVerdict verdict = judgeEeprom(words);
  switch (verdict.kind) {
    case EepromVerdict::Kind::BLANK:
      host.err(std::string("quorrel-cli: the EEPROM is blank: the chip runs on its built-in "
                           "defaults, in which no CBUS pin is an I/O pin; program the EEPROM, "
                           "with CBUS0 to CBUS3 set to I/O, ") +
               HOW_TO_SET_THEM);
      return EXIT_DEVICE_FAILED;
    case EepromVerdict::Kind::CHECKSUM_WRONG:
      host.err(std::string("quorrel-cli: the EEPROM's checksum is wrong: its contents cannot be "
                           "trusted; program it again, with CBUS0 to CBUS3 set to I/O, ") +
               HOW_TO_SET_THEM);
      return EXIT_DEVICE_FAILED;
    case EepromVerdict::Kind::VALID:
      break;
  }
  // Printed before the pins are checked, so the functions appear with status 1 too.
  host.out(functionsLine(verdict.functions));
  const std::string notIo = pinsNotIo(verdict.functions);
  if (notIo.empty()) return EXIT_DONE;
  // One name has no space; two or more are joined with one.
  const bool one = notIo.find(' ') == std::string::npos;
  host.err("quorrel-cli: " + notIo + (one ? " is not an I/O pin" : " are not I/O pins") +
           " in the EEPROM; set " + (one ? "it" : "them") + " to I/O " + HOW_TO_SET_THEM);
  return EXIT_DEVICE_FAILED;
}
