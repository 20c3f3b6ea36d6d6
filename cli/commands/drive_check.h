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

constexpr const char* PINS_DO_NOT_FOLLOW_NOTICE =
    "Some CBUS pins do not follow what is set: in the device's EEPROM they are not I/O pins, or "
    "the circuit holds them.";

Outcome runDriveCheck(CommandContext& context);
