// The console commands list, set and read. Each goes through the same discovery and
// transactions as the dialog, prints its result on standard output, its failure (the dialog's
// words) on standard error, and gives the exit status. set and read first make sure the device
// named is the one attached device of that name.
#pragma once

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/driver.h"

int runList(const CliCommand& command, Driver& driver, CliHost& host);
int runSet(const CliCommand& command, Driver& driver, CliHost& host);
int runRead(const CliCommand& command, Driver& driver, CliHost& host);
