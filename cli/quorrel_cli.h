// The console companion from its argument words to its exit status. A usage error, --help and
// --version are answered without loading the driver library; a command that drives a device
// loads it first and ends with status 3, in the dialog's words, when it cannot be had.
#pragma once

#include <string>
#include <vector>

#include "cli/framework/cli_host.h"

int runQuorrelCli(const std::vector<std::string>& words, CliHost& host);
