// The test kit runner's command line: nothing, --limit SECONDS (the time each test program may
// take before it is counted as hung and stopped), or a request for its usage (/?, -?, -h,
// --help).
#pragma once

#include <string>
#include <vector>

namespace kit {

// Longer than any program of the kit takes; a program still running then has hung.
constexpr unsigned long DEFAULT_LIMIT_SECONDS = 15UL * 60;
constexpr unsigned long LONGEST_LIMIT_SECONDS = 24UL * 3600;

struct RunnerArguments {
  enum class Kind { RUN, HELP, REFUSED };
  Kind kind = Kind::RUN;
  unsigned long limitSeconds = DEFAULT_LIMIT_SECONDS;  // RUN
  std::string reason;                                  // REFUSED: why, in one line
};

// What the words after the runner's name ask for.
RunnerArguments readRunnerArguments(const std::vector<std::string>& words);

// The usage, by the name the user starts the kit with, with the limit's range and default.
std::string runnerUsage();

}  // namespace kit
