// check --drive-pins: tells whether a board's CBUS pins really follow what is set. Once the
// device named is known to be the one attached device of that name, each pin alone is driven
// High and read back, then Low and read back, one transaction each (CBUS0 first), and a last
// write leaves all four inputs, as the dialog starts them, whatever happened after the first
// write: a failed call, or a request to stop, which ends the check after the call under way. The
// first failed call ends the check with its words; an open that fails before anything was
// written leaves nothing to undo.
#pragma once

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"

// The EEPROM may not make them I/O pins, or the circuit may hold them: the check without
// --drive-pins tells which.
constexpr const char* PINS_DO_NOT_FOLLOW_NOTICE =
    "some pins do not follow what is set; check without --drive-pins";

Outcome runDriveCheck(CommandContext& context);
