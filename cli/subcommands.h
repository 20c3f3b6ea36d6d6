// The console companion's subcommands and options as data: the parser, the dispatcher and the
// help all read these tables, so what the help shows is exactly what is accepted.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/driver.h"

struct Subcommand {
  // What may follow the name on the command line: a set of these.
  enum Takes : unsigned {
    NOTHING = 0,
    DEVICE = 1 << 0,        // a DESCRIPTION, --serial or --location
    TIMED_WRITES = 1 << 1,  // groups of CBUSn=high|low|in with DURATIONs between them
    LEVELS = 1 << 2,        // CBUSn=high|low to wait for, with --timeout and --every
    CONFIRMATION = 1 << 3,  // --drive-pins
    LONG_FORM = 1 << 4,     // --long
  };

  const char* name;
  unsigned takes;
  const char* argumentsShown;  // as the usage writes them
  const char* summary;         // lines separated by '\n'
  // Gives the exit status.
  int (*run)(const CliCommand& command, Driver& driver, CliHost& host);
};

// An option that stands alone on the command line instead of a subcommand.
struct CliOption {
  const char* name;
  CliCommand::Kind kind;
  const char* summary;
};

// An option that follows a subcommand, taken by the subcommands that take `takenWith`.
struct ArgumentOption {
  enum class Name { SERIAL, LOCATION, TIMEOUT, EVERY, DRIVE_PINS, LONG };
  const char* word;
  Name name;
  unsigned takenWith;
  const char* valueName;  // null for an option without a value
};

// Null when nothing has that name; names are lower case.
const Subcommand* findSubcommand(const std::string& name);
const CliOption* findOption(const std::string& name);
const ArgumentOption* findArgumentOption(const std::string& word);

// The usage, one line each: every subcommand, then the options, the words and the statuses.
std::vector<std::string> usageLines();
