// Reads the console companion's command line: a pure function from the argument words (without
// the program's name) to the command they ask for, or to the one reason they cannot be used.
// Subcommand names, options, pin names, states and durations are matched without regard to
// case; descriptions and serial numbers are kept byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/framework/command_rows.h"
#include "cli/framework/word_rules.h"

struct ParsedCommandLine {
  std::optional<CliCommand> command;
  std::string usageError;  // set when there is no command
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& words,
                                   const CommandTable& table);

// One line a session reads, split at spaces, tabs and carriage returns: a command of the
// session's table and its words, each made echoable first. The caller skips lines that are blank
// or comments.
ParsedCommandLine parseSessionLine(const std::string& line, const CommandTable& table);

// How long an echoed word may be, escapes counted.
constexpr std::size_t LONGEST_ECHO = 64;
// A word of the caller's as a reply may echo it: printable ASCII but the backslash, every other
// byte (and the backslash) as \xNN, and cut after LONGEST_ECHO characters with "..." after it.
std::string echoable(const std::string& word);
