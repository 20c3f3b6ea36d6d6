// quorrel-cli's help, generated from the rows of subcommands.h: the usage lines, each
// subcommand's summary, the session's commands, the options with their help, the words and the
// statuses.
#pragma once

#include <string>
#include <vector>

#include "cli/subcommands.h"

// "quorrel-cli wait DEVICE CBUSn=high|low ... [--timeout DURATION] [--every DURATION]": the
// subcommand's words, then each option it takes that the usage shows.
std::string usageOf(const Subcommand& subcommand);

// The help, one line each, none longer than 80 columns.
std::vector<std::string> helpLines();
