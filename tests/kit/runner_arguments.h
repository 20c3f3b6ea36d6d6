// The test kit runner's command line: nothing, or --limit SECONDS, the time each test program may
// take before it is counted as hung and stopped.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

// Longer than any program of the kit takes; a program still running then has hung.
constexpr unsigned long DEFAULT_LIMIT_SECONDS = 15UL * 60;
constexpr unsigned long LONGEST_LIMIT_SECONDS = 24UL * 3600;

// The limit the words after the runner's name give; nothing when they cannot be used.
std::optional<unsigned long> limitSeconds(const std::vector<std::string>& words);

// What the runner says when they cannot.
std::string runnerUsage();

}  // namespace kit
