// The console commands list, set and read. list goes through the dialog's discovery; set and
// read start from the device the dispatcher chose and holds open, and make the dialog's
// bit-mode calls on it. Each gives what it found, or why it failed, as its outcome.
#pragma once

#include <array>
#include <string>

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"
#include "cli/framework/word_readers.h"

// The pins read names; none: all four.
struct PinsToRead {
  std::array<bool, CBUS_PIN_COUNT> named{};
};

// read's plain words: pin names without a state (CBUS2, or an FT232H's ACBUS8), none or more.
std::string readPinsToRead(const Subcommand& row, const Words& words, const GivenOptions& options,
                           Operands& operands);

Outcome runList(CommandContext& context);
Outcome runSet(CommandContext& context);
Outcome runRead(CommandContext& context);
