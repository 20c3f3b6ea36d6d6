// toggle: on the device held open for it, reads the levels, then drives each pin named as an
// output to the level opposite to the one it read, in one write. As with set, every pin not named
// is an input; in a session only the pins named change, the others keep what the session last
// wrote. The write is never made when the read failed.
#pragma once

#include <array>
#include <string>

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"
#include "cli/framework/word_readers.h"

// The pins toggle names.
struct PinsToToggle {
  std::array<bool, CBUS_PIN_COUNT> named{};
};

// toggle's plain words: pin names without a state (CBUS0, or an FT232H's ACBUS5), at least one.
std::string readPinNames(const Subcommand& row, const Words& words, const GivenOptions& options,
                         Operands& operands);

Outcome runToggle(CommandContext& context);
Outcome runSessionToggle(CommandContext& context);
