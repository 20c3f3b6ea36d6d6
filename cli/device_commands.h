// The console commands list, set and read. list goes through the dialog's discovery; set and
// read start from the device the dispatcher chose and holds open, and make the dialog's
// bit-mode calls on it. Each prints its result on standard output, its failure on standard error,
// and gives the exit status.
#pragma once

#include "cli/subcommands.h"

int runList(CommandContext& context);
int runSet(CommandContext& context);
int runRead(CommandContext& context);
