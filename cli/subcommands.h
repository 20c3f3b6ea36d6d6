// The console companion's subcommands as data: the parser, the dispatcher and the help all read
// this one table, so what the help shows is exactly what is accepted.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/driver.h"

struct Subcommand {
  // What may follow the name on the command line.
  enum class Arguments { NONE, DESCRIPTION, DESCRIPTION_AND_PINS, DESCRIPTION_AND_CONFIRMATION };

  const char* name;
  Arguments arguments;
  const char* argumentsShown;  // as the usage writes them
  const char* summary;
  // Gives the exit status.
  int (*run)(const CliCommand& command, Driver& driver, CliHost& host);
};

// An option that stands alone on the command line instead of a subcommand.
struct CliOption {
  const char* name;
  CliCommand::Kind kind;
  const char* summary;
};

// The one word that confirms a check may drive the pins.
constexpr const char* DRIVE_PINS_OPTION = "--drive-pins";

// Null when no subcommand or option has that name.
const Subcommand* findSubcommand(const std::string& name);
const CliOption* findOption(const std::string& name);

// The usage, one line each: every subcommand, then the options.
std::vector<std::string> usageLines();
