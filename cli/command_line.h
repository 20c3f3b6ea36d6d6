// Reads the console companion's command line: a pure function from the argument words (without
// the program's name) to the command they ask for, or to the one reason they cannot be used.
// Subcommand names, pin names and states are matched without regard to case; the description
// is kept byte for byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"

struct ParsedCommandLine {
  std::optional<CliCommand> command;
  std::string usageError;  // set when there is no command
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& words);
