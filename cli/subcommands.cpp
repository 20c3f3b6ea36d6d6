#include "cli/subcommands.h"

#include "cli/device_commands.h"
#include "cli/pin_check.h"

namespace {

using Arguments = Subcommand::Arguments;

const Subcommand SUBCOMMANDS[] = {
    {"list", Arguments::NONE, "", "print the attached FT232R and FT245R devices", &runList},
    {"set", Arguments::DESCRIPTION_AND_PINS, "DESCRIPTION [CBUSn=high|low|in ...]",
     "drive the pins in one write; a pin not named is an input", &runSet},
    {"read", Arguments::DESCRIPTION, "DESCRIPTION", "print the levels of the four pins", &runRead},
    {"check", Arguments::DESCRIPTION_AND_CONFIRMATION, "DESCRIPTION --drive-pins",
     "drive each pin high and low in turn and say which pins follow", &runCheck},
};

const CliOption OPTIONS[] = {
    {"--help", CliCommand::Kind::HELP, "print this help"},
    {"--version", CliCommand::Kind::VERSION, "print the version"},
};

// What a summary line is indented by, below its invocation, to keep within 80 columns.
constexpr const char* SUMMARY_INDENT = "      ";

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

std::vector<std::string> usageLines() {
  std::vector<std::string> lines{"usage:"};
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    std::string invocation = std::string("  quorrel-cli ") + subcommand.name;
    if (*subcommand.argumentsShown) invocation += std::string(" ") + subcommand.argumentsShown;
    lines.push_back(invocation);
    lines.push_back(SUMMARY_INDENT + std::string(subcommand.summary));
  }
  for (const CliOption& option : OPTIONS) {
    lines.push_back(std::string("  quorrel-cli ") + option.name);
    lines.push_back(SUMMARY_INDENT + std::string(option.summary));
  }
  lines.emplace_back("exit status: 0 done; 1 a device operation failed, no device was found or a");
  lines.emplace_back("check found pins that do not follow; 2 a usage error; 3 the driver library");
  lines.emplace_back("could not be loaded");
  return lines;
}
