// The console companion's cases that hold alike in-process and as a program: each is a bench of
// simulated devices (scenario lines), the arguments, the lines on standard input (a session's
// commands), and everything that must come out (standard output and standard error, lines
// ending in "\n") and reach the driver (the calls in short, as ShortCallLog writes them). The
// native tests run them against the device bench, the Windows end-to-end tests against the real
// quorrel-cli.exe beside the simulator library.
#pragma once

#include <string>
#include <vector>

struct CliCase {
  const char* name;
  std::vector<std::string> bench;  // scenario lines
  std::vector<std::string> words;
  std::string output;
  std::string errors;
  int status;
  std::vector<std::string> calls;
  std::vector<std::string> input{};
};

std::vector<CliCase> sharedCliCases();

// Whether the case's words ask for JSON; its output is then compared line by line as JSON values.
bool asksForJson(const CliCase& c);

// Empty when each line of `actual` is strict JSON of the same value as the same line of
// `expected` (lines end in "\n", a "\r" before it aside), a time the clock measured being at
// least the expected one; else what differs.
std::string jsonLinesDiffer(const std::string& expected, const std::string& actual);

// What is wrong with a line quorrel-cli writes on standard error, by the one style of its lines:
// the prefix, then a start in lower case (a pin's name may start it), no full stop at the end,
// and at most 80 columns, prefix included, unless it quotes outside text (the driver's or the
// user's, in quotes) or lists a candidate. The dialog's own notices, which it shares word for
// word, are left as they are. Empty when nothing is.
std::string consoleLineFault(const std::string& line);

// The driver's documented statuses and what each means, as the user reads them, and one it does
// not document: each shown through a failed open.
struct StatusWords {
  unsigned status;
  const char* words;   // "status 3 (device not opened)"
  const char* advice;  // what the user is told to do about it
};
std::vector<StatusWords> driverStatuses();

// The help as quorrel-cli prints it, each line ending in "\n", written out in full.
std::string helpText();
