// The console commands list, set and read. list goes through the dialog's discovery; set and
// read start from the device the dispatcher chose and holds open, and make the dialog's
// bit-mode calls on it. Each gives what it found, or why it failed, as its outcome.
#pragma once

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"

Outcome runList(CommandContext& context);
Outcome runSet(CommandContext& context);
Outcome runRead(CommandContext& context);
