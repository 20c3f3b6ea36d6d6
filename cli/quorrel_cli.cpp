#include "cli/quorrel_cli.h"

#include "cli/command_table.h"
#include "cli/framework/command_line.h"
#include "cli/framework/dispatcher.h"
#include "cli/framework/help.h"
#include "cli/framework/text_renderer.h"
#include "quorrel_version.h"

namespace {

constexpr const char* OUTPUT_FAILED = "could not write to standard output";

Outcome run(const CliCommand& command, CliHost& host, Renderer& renderer, bool& ranOnTheDriver) {
  switch (command.kind) {
    case CliCommand::Kind::HELP:
      return Outcome::done(HelpText{helpLines(commandTable())});
    case CliCommand::Kind::VERSION:
      return Outcome::done(VersionText{QUORREL_VERSION});
    case CliCommand::Kind::RUN:
      break;
  }
  LibraryNotice notice{};
  Driver* driver = host.loadDriver(notice);
  if (!driver) return Outcome::failed(EXIT_NO_LIBRARY, notice.text);
  ranOnTheDriver = true;
  // Closed, if it was opened, before the outcome is shown.
  HeldDevice device(*driver, host);
  return dispatch(command, {*driver, host, device, renderer, commandTable()});
}

}  // namespace

int runQuorrelCli(const std::vector<std::string>& words, CliHost& host) {
  TextRenderer renderer(host);
  const ParsedCommandLine parsed = parseCommandLine(words, commandTable());
  bool ranOnTheDriver = false;
  const Outcome outcome = parsed.command ? run(*parsed.command, host, renderer, ranOnTheDriver)
                                         : Outcome::failed(EXIT_USAGE, parsed.usageError);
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
