// check without --drive-pins: tells whether a board's CBUS pins are I/O pins from what its
// EEPROM says, without driving a pin. On the device held open for it, the 64 words are read in
// order and judged; nothing is written, to the pins or to the EEPROM. A valid EEPROM gives the
// four functions, and status 0 only when all four are I/O; a blank one, a checksum that does not
// hold or a failed read gives only its reason, with status 1.
#pragma once

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"

Outcome runEepromCheck(CommandContext& context);
