#include "cli/quorrel_cli.h"

#include <optional>

#include "cli/attached_devices.h"
#include "cli/command_line.h"
#include "cli/console_notices.h"
#include "cli/eeprom_check.h"
#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/subcommands.h"
#include "device/library_fault.h"
#include "quorrel_version.h"

namespace {

constexpr const char* OUTPUT_FAILED = "quorrel-cli: could not write to standard output";

// What every command that names a device shares: the choice, and for one that holds the device
// open, the open and, once the command is done, the close.
int dispatch(const CliCommand& command, Driver& driver, CliHost& host) {
  const Action& action = *command.action;
  ConsoleNotices notices(host);
  CommandContext context{command, driver, host, notices};
  if (action.use == DeviceUse::NONE) return action.run(context);

  // Told before anything is listed or opened: no device can help.
  if (action.needs == Action::Needs::EEPROM_READ && !driver.canReadEeprom()) {
    host.err(NO_EEPROM_READ);
    return EXIT_DEVICE_FAILED;
  }
  const std::optional<ListedDevice> chosen = chooseNamedDevice(command.device, driver, host);
  if (!chosen) return EXIT_DEVICE_FAILED;
  context.device = &*chosen;
  if (action.use == DeviceUse::CHOSEN) return action.run(context);

  DeviceHandle slot = nullptr;
  std::optional<OpenDevice> device;
  if (!openNamedDevice(device, slot, {driver, notices}, command.device, *chosen)) {
    return EXIT_DEVICE_FAILED;
  }
  context.open = &*device;
  return action.run(context);
}

void printHelp(CliHost& host) {
  for (const std::string& line : helpLines()) host.out(line);
}

}  // namespace

int runQuorrelCli(const std::vector<std::string>& words, CliHost& host) {
  const ParsedCommandLine parsed = parseCommandLine(words);
  if (!parsed.command) {
    host.err(ERROR_PREFIX + parsed.usageError);
    host.err("quorrel-cli: see quorrel-cli --help");
    return EXIT_USAGE;
  }
  const CliCommand& command = *parsed.command;
  int status = EXIT_DONE;
  switch (command.kind) {
    case CliCommand::Kind::HELP:
      printHelp(host);
      break;
    case CliCommand::Kind::VERSION:
      host.out(std::string("quorrel-cli ") + QUORREL_VERSION);
      break;
    case CliCommand::Kind::RUN: {
      LibraryNotice notice{};
      Driver* driver = host.loadDriver(notice);
      if (!driver) {
        host.err(ERROR_PREFIX + std::string(notice.text));
        return EXIT_NO_LIBRARY;
      }
      status = dispatch(command, *driver, host);
      if (host.stopRequested()) return EXIT_INTERRUPTED;
      break;
    }
  }
  // The device is closed by now; a result the caller never got is no success.
  if (host.outputFailed()) {
    host.err(OUTPUT_FAILED);
    return status == EXIT_DONE ? EXIT_DEVICE_FAILED : status;
  }
  return status;
}
