// Every row of quorrel-cli: its subcommands, a session's commands, the words that stand alone and
// the options, each row naming the command it runs. Only the entry point reads it; it hands the
// rows to the parser, the help and, through the context, to a session.
#pragma once

#include "cli/framework/command_rows.h"

const CommandTable& commandTable();
