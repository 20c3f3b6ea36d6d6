// The check that tells whether a board's CBUS pins really are I/O pins. Once the device named is
// known to be the one attached device of that name, each pin alone is driven
// High and read back, then Low and read back, one transaction each (CBUS0 first), and a last
// write leaves all four inputs, as the dialog starts them, whatever happened before it. The
// first failed driver call ends the check with that transaction's words.
#pragma once

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/driver.h"

constexpr const char* PINS_DO_NOT_FOLLOW_NOTICE =
    "Some CBUS pins do not follow what is set: in the device's EEPROM they are not I/O pins, or "
    "the circuit holds them.";

int runCheck(const CliCommand& command, Driver& driver, CliHost& host);
