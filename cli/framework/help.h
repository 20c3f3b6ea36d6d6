// quorrel-cli's help, generated from the rows of a command table: the usage lines, each
// subcommand's summary, the session's commands, the options with their help, the words and the
// exit statuses.
#pragma once

#include <string>
#include <vector>

#include "cli/framework/command_rows.h"

// Stands in a row's text for wait's period when --every is not given.
constexpr const char* EVERY_DEFAULT = "{every}";

// A row's text as the help shows it, the defaults it names filled in.
std::string filledIn(const char* text);

// "quorrel-cli wait DEVICE CBUSn=high|low ... [--timeout DURATION] [--every DURATION]": the
// subcommand's words, then each option it takes that the usage shows.
std::string usageOf(const Subcommand& subcommand, const CommandTable& table);

// The help, one line each, none longer than 80 columns.
std::vector<std::string> helpLines(const CommandTable& table);

// One subcommand's help: its usage, summary and details, the options it takes, the words it
// uses, its examples and the exit statuses it can end with.
std::vector<std::string> helpLines(const Subcommand& subcommand, const CommandTable& table);

// The usage alone: each subcommand's usage line and the words that stand alone, for a command
// line with no words at all.
std::vector<std::string> usageLines(const CommandTable& table);
