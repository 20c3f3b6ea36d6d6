#include "cli/quorrel_cli.h"

#include <algorithm>
#include <cctype>

#include "cli/command_table.h"
#include "cli/framework/command_line.h"
#include "cli/framework/dispatcher.h"
#include "cli/framework/help.h"
#include "cli/framework/json_renderer.h"
#include "cli/framework/text_renderer.h"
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
      return Outcome::done(HelpText{command.subcommand ? helpLines(*command.subcommand,
                                                                   commandTable())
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
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "--json";
  });
}

}  // namespace

int runQuorrelCli(const std::vector<std::string>& words, CliHost& host) {
  const ParsedCommandLine parsed = parseCommandLine(words, commandTable());
  TextRenderer text(host);
  JsonRenderer json(host);
  Renderer* chosen = &text;
  if (inJson(parsed, words)) chosen = &json;
  Renderer& renderer = *chosen;
  bool ranOnTheDriver = false;
  Outcome outcome = Outcome::failed(EXIT_USAGE, parsed.usageError);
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
