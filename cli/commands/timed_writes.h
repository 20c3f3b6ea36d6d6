// set's writes on one open device: each write starts its `afterMs` after the one before it
// returned, never sooner by the clock, and as soon after as the clock can wake (its precise
// wait). Counting from the end of the write, the latest moment the device can have taken it, is
// what keeps the gap from the start of one write to the start of the next, wherever it is
// measured, no shorter than asked, even when the thread was held up between reading the clock
// and calling the driver. A failed write (noted in the transaction's words) ends the sequence:
// nothing more is written. So does a request to stop: the write under way finishes, no other is
// made.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cli/framework/cli_command.h"
#include "cli/framework/command_host.h"
#include "cli/framework/word_readers.h"
#include "device/device_scope.h"

// False when a write failed or the sequence was stopped. `lastWriteMade`, when given, is set to
// the clock's time just before the driver call of each write that worked.
bool makeTimedWrites(DeviceScope& device, const std::vector<TimedWrite>& writes, CommandHost& host,
                     std::optional<std::int64_t>* lastWriteMade = nullptr);
