/*
 * Turns the runner's words into a run with a limit, a help request or a refusal with its reason.
 * The checks go from the number of words to the value, so each one can index the words that
 * earlier ones proved present.
 */
#include "tests/kit/runner_arguments.h"

namespace kit {

namespace {

bool asksForHelp(const std::string& word) {
  return word == "/?" || word == "-?" || word == "-h" || word == "--help";
}

std::string range() {
  return "1 to " + std::to_string(LONGEST_LIMIT_SECONDS) + " seconds";
}

RunnerArguments refused(const std::string& reason) {
  return {RunnerArguments::Kind::REFUSED, 0, reason};
}

}  // namespace

RunnerArguments readRunnerArguments(const std::vector<std::string>& words) {
  // The defaults of the struct apply: RUN with 900 seconds.
  if (words.empty()) return {};
  // Help counts only as the sole word; "/?" followed by another is refused below as an unknown
  // option.
  if (words.size() == 1 && asksForHelp(words[0])) return {RunnerArguments::Kind::HELP, 0, ""};
  if (words[0] != "--limit") return refused("'" + words[0] + "' is not an option of run-tests");
  if (words.size() == 1) return refused("--limit needs SECONDS, " + range());
  if (words.size() > 2) return refused("'" + words[2] + "' follows --limit SECONDS");
  const std::string& value = words[1];
  const std::string notLimit = "--limit '" + value + "' is not a time limit; give " + range();
  // At most six digits: a day is five.
  if (value.empty() || value.size() > 6) return refused(notLimit);
  unsigned long seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return refused(notLimit);
    seconds = seconds * 10 + static_cast<unsigned long>(c - '0');
  }
  if (seconds == 0 || seconds > LONGEST_LIMIT_SECONDS) return refused(notLimit);
  return {RunnerArguments::Kind::RUN, seconds, ""};
}

std::string runnerUsage() {
  return "usage: run-tests.cmd [--limit SECONDS]   (each test program's time limit, " + range() +
         "; " + std::to_string(DEFAULT_LIMIT_SECONDS) + " if not given)";
}

}  // namespace kit
