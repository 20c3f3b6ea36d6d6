// Runs one parsed command, a one-shot command's or a session line's alike: prepares the device
// its action uses (held_device.h), then runs the action and gives its outcome, so that a command's
// own work starts from a device chosen, or chosen and open, as its row asks.
#pragma once

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"

Outcome dispatch(const CliCommand& command, const Surroundings& surroundings);
