#include "cli/quorrel_cli.h"

#include <algorithm>

#include "cli/command_table.h"
#include "cli/framework/command_line.h"
#include "cli/framework/dispatcher.h"
#include "cli/framework/help.h"
#include "cli/framework/json_renderer.h"
#include "cli/framework/text_renderer.h"
#include "device/word_text.h"
#include "quorrel_version.h"

namespace {

constexpr const char* OUTPUT_FAILED = "could not write to standard output";

// The library's notice as the console tells it: the window's words, but the program to run again
// is this one.
std::string forTheConsole(std::string notice) {
  const std::string window = "start quorrel again.";
  const std::size_t at = notice.rfind(window);
  if (at != std::string::npos && at + window.size() == notice.size()) {
    notice.replace(at, window.size(), "run quorrel-cli again.");
  }
  return notice;
}

Outcome run(const CliCommand& command, CliHost& host, Renderer& renderer, bool& ranOnTheDriver) {
  switch (command.kind) {
    case CliCommand::Kind::HELP:
      return Outcome::done(HelpText{command.subcommand
                                        ? helpLines(*command.subcommand, commandTable())
                                        : helpLines(commandTable())});
    case CliCommand::Kind::VERSION:
      return Outcome::done(VersionText{QUORREL_VERSION});
    case CliCommand::Kind::RUN:
      break;
  }
  LibraryNotice notice{};
  Driver* driver = host.loadDriver(notice);
  if (!driver) return Outcome::failed(EXIT_NO_LIBRARY, forTheConsole(notice.text));
  ranOnTheDriver = true;
  // Closed, if it was opened, before the outcome is shown.
  HeldDevice device(*driver, host);
  return dispatch(command, {*driver, host, device, renderer, commandTable()});
}

// --json as the command asks, or for a command line that cannot be read, when one of its words is
// --json.
bool inJson(const ParsedCommandLine& parsed, const std::vector<std::string>& words) {
  if (parsed.command) return parsed.command->json;
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return lowerCase(word) == "--json"; });
}

// A command line with a word that is not exact is refused, naming the word as what it was to be.
ParsedCommandLine refuseInexact(ParsedCommandLine parsed, const std::vector<CommandWord>& words) {
  if (!parsed.command) return parsed;
  for (const CommandWord& word : words) {
    if (word.exact) continue;
    const NamedDevice& device = parsed.command->device;
    const bool named = device.by != OPEN_BY_LOCATION && device.text == word.text;
    const char* what = !named                               ? "the word \""
                       : device.by == OPEN_BY_SERIAL_NUMBER ? "the serial number \""
                                                            : "the description \"";
    return {std::nullopt, what + word.text +
                              "\" holds a character that the driver cannot be given (it is not "
                              "in this PC's ANSI code page)"};
  }
  return parsed;
}

}  // namespace

int runQuorrelCli(const std::vector<std::string>& words, CliHost& host) {
  std::vector<CommandWord> exact;
  exact.reserve(words.size());
  for (const std::string& word : words) exact.push_back({word, true});
  return runQuorrelCliOn(exact, host);
}

int runQuorrelCliOn(const std::vector<CommandWord>& commandWords, CliHost& host) {
  std::vector<std::string> words;
  words.reserve(commandWords.size());
  for (const CommandWord& word : commandWords) words.push_back(word.text);
  const ParsedCommandLine parsed =
      refuseInexact(parseCommandLine(words, commandTable()), commandWords);
  TextRenderer text(host);
  JsonRenderer json(host);
  Renderer* chosen = &text;
  if (inJson(parsed, words)) chosen = &json;
  Renderer& renderer = *chosen;
  bool ranOnTheDriver = false;
  Outcome outcome = Outcome::failed(EXIT_USAGE, parsed.usageError);
  // Nothing at all (a double-click in Explorer, say): what can be typed.
  if (words.empty()) outcome.usage = usageLines(commandTable());
  if (parsed.command) outcome = run(*parsed.command, host, renderer, ranOnTheDriver);
  renderer.show(outcome);
  if (ranOnTheDriver && host.stopReason() == CommandHost::Stop::INTERRUPTED) {
    return EXIT_INTERRUPTED;
  }
  // A result the caller never got is no success, whatever it was.
  if (renderer.outputFailed()) {
    renderer.show(Outcome::failed(EXIT_DEVICE_FAILED, OUTPUT_FAILED));
    return EXIT_DEVICE_FAILED;
  }
  return outcome.status;
}
