// set's writes on one open device: each write starts its `afterMs` after the start of the one
// before it, never sooner by the clock, and as soon after as the clock can wake. A failed write
// (told in the transaction's words) ends the sequence: nothing more is written.
#pragma once

#include <vector>

#include "cli/cli_command.h"
#include "cli/clock.h"
#include "device/open_device.h"

// False when a write failed.
bool makeTimedWrites(OpenDevice& device, const std::vector<TimedWrite>& writes, Clock& clock);
