#include "cli/subcommands.h"

#include <algorithm>

#include "cli/device_commands.h"
#include "cli/pin_check.h"
#include "cli/pin_wait.h"

namespace {

using Takes = Subcommand::Takes;
using Name = ArgumentOption::Name;

const Subcommand SUBCOMMANDS[] = {
    {"list", Takes::LONG_FORM, "[--long]",
     "print the attached FT232R and FT245R devices; --long adds each one's\n"
     "serial number, location, and whether another program has it open",
     &runList},
    {"set", Takes::DEVICE | Takes::TIMED_WRITES,
     "DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]",
     "drive the pins in one write; a pin not named is an input; a DURATION\n"
     "between two groups makes the next group a new write that much later",
     &runSet},
    {"read", Takes::DEVICE, "DEVICE", "print the levels of the four pins", &runRead},
    {"wait", Takes::DEVICE | Takes::LEVELS, "DEVICE CBUSn=high|low ... [--timeout DURATION]",
     "read the pins at once, then every 10ms (or --every), until each pin named\n"
     "reads its level; print the levels; --timeout gives up with status 4",
     &runWait},
    {"check", Takes::DEVICE | Takes::CONFIRMATION, "DEVICE --drive-pins",
     "drive each pin high and low in turn and say which pins follow", &runCheck},
};

const CliOption OPTIONS[] = {
    {"--help", CliCommand::Kind::HELP, "print this help"},
    {"--version", CliCommand::Kind::VERSION, "print the version"},
};

const ArgumentOption ARGUMENT_OPTIONS[] = {
    {"--serial", Name::SERIAL, Takes::DEVICE, "SERIAL"},
    {"--location", Name::LOCATION, Takes::DEVICE, "LOCATION"},
    {"--timeout", Name::TIMEOUT, Takes::LEVELS, "DURATION"},
    {"--every", Name::EVERY, Takes::LEVELS, "DURATION"},
    {"--drive-pins", Name::DRIVE_PINS, Takes::CONFIRMATION, nullptr},
    {"--long", Name::LONG, Takes::LONG_FORM, nullptr},
};

// What a summary line is indented by, below its invocation, to keep within 80 columns.
constexpr const char* SUMMARY_INDENT = "      ";

void addSummary(std::vector<std::string>& lines, const std::string& summary) {
  for (std::size_t at = 0; at < summary.size();) {
    const std::size_t end = std::min(summary.find('\n', at), summary.size());
    lines.push_back(SUMMARY_INDENT + summary.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace

const Subcommand* findSubcommand(const std::string& name) {
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    if (name == subcommand.name) return &subcommand;
  }
  return nullptr;
}

const CliOption* findOption(const std::string& name) {
  for (const CliOption& option : OPTIONS) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

const ArgumentOption* findArgumentOption(const std::string& word) {
  for (const ArgumentOption& option : ARGUMENT_OPTIONS) {
    if (word == option.word) return &option;
  }
  return nullptr;
}

std::vector<std::string> usageLines() {
  std::vector<std::string> lines{"usage:"};
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    std::string invocation = std::string("  quorrel-cli ") + subcommand.name;
    if (*subcommand.argumentsShown) invocation += std::string(" ") + subcommand.argumentsShown;
    lines.push_back(invocation);
    addSummary(lines, subcommand.summary);
  }
  for (const CliOption& option : OPTIONS) {
    lines.push_back(std::string("  quorrel-cli ") + option.name);
    addSummary(lines, option.summary);
  }
  lines.emplace_back("DEVICE is a DESCRIPTION, --serial SERIAL or --location LOCATION (0x0213);");
  lines.emplace_back("DURATION is a whole number of ms or s, from 1ms to 3600s (100ms, 2s).");
  lines.emplace_back(
      "exit status: 0 done; 1 a device operation failed, no device or more than one");
  lines.emplace_back("matched, or a check found pins that do not follow; 2 a usage error; 3 the");
  lines.emplace_back("driver library could not be loaded; 4 a wait timed out");
  return lines;
}
