// check without --drive-pins: tells whether a board's CBUS pins are I/O pins from what its
// EEPROM says, without driving a pin. On the device held open for it, the 64 words are read in
// order and judged; nothing is written, to the pins or to the EEPROM. A valid EEPROM gives the
// four functions on standard output, and status 0 only when all four are I/O; a blank one, a
// checksum that does not hold or a failed read gives one line on standard error and status 1.
#pragma once

#include "cli/subcommands.h"

int runEepromCheck(CommandContext& context);

constexpr const char* NO_EEPROM_READ =
    "quorrel-cli: this FTD2XX.dll cannot read the EEPROM; check the pins with --drive-pins "
    "instead";
