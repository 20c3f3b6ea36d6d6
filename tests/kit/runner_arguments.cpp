#include "tests/kit/runner_arguments.h"

namespace kit {

std::optional<unsigned long> limitSeconds(const std::vector<std::string>& words) {
  if (words.empty()) return DEFAULT_LIMIT_SECONDS;
  if (words.size() != 2 || words[0] != "--limit") return std::nullopt;
  const std::string& value = words[1];
  // At most six digits: a day is five.
  if (value.empty() || value.size() > 6) return std::nullopt;
  unsigned long seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + static_cast<unsigned long>(c - '0');
  }
  if (seconds == 0 || seconds > LONGEST_LIMIT_SECONDS) return std::nullopt;
  return seconds;
}

std::string runnerUsage() {
  return "usage: test-runner [--limit SECONDS]   (each test program's time limit; " +
         std::to_string(DEFAULT_LIMIT_SECONDS) + " if not given)";
}

}  // namespace kit
