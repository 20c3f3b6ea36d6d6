#include "cli/quorrel_cli.h"

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/subcommands.h"
#include "device/library_fault.h"
#include "quorrel_version.h"

int runQuorrelCli(const std::vector<std::string>& words, CliHost& host) {
  const ParsedCommandLine parsed = parseCommandLine(words);
  if (!parsed.command) {
    host.err("quorrel-cli: " + parsed.usageError);
    for (const std::string& line : usageLines()) host.err(line);
    return EXIT_USAGE;
  }
  const CliCommand& command = *parsed.command;
  switch (command.kind) {
    case CliCommand::Kind::HELP:
      for (const std::string& line : usageLines()) host.out(line);
      return EXIT_DONE;
    case CliCommand::Kind::VERSION:
      host.out(std::string("quorrel-cli ") + QUORREL_VERSION);
      return EXIT_DONE;
    case CliCommand::Kind::RUN:
      break;
  }
  LibraryFault fault = LibraryFault::MISSING;
  Driver* driver = host.loadDriver(fault);
  if (!driver) {
    host.err(libraryNotice(fault).text);
    return EXIT_NO_LIBRARY;
  }
  return command.subcommand->run(command, *driver, host);
}
