// The console companion from its argument words to its exit status. A usage error, --help and
// --version are answered without loading the driver library; a command that drives a device
// loads it first and ends with status 3, in the dialog's words, when it cannot be had.
#pragma once

#include <string>
#include <vector>

#include "cli/framework/cli_host.h"

// One word of the command line as the program got it: its bytes in the ANSI code page, the code
// page of the driver's text; or, when it holds a character that code page has no exact form of,
// not exact, and its text the word as a message shows it (each such character as <U+03A9>). Such
// a word is refused: no look-alike ever names a device.
struct CommandWord {
  std::string text;
  bool exact = true;
};

int runQuorrelCliOn(const std::vector<CommandWord>& words, CliHost& host);
// Words that are all exact (the tests' and the fuzzer's).
int runQuorrelCli(const std::vector<std::string>& words, CliHost& host);
