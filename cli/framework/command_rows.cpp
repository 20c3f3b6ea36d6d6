#include "cli/framework/command_rows.h"

#include <string>

bool takesOption(const Subcommand& subcommand, const OptionRow& option, bool inSession) {
  switch (option.takenBy) {
    case OptionRow::TakenBy::EVERY_SUBCOMMAND:
      return !inSession;
    case OptionRow::TakenBy::EVERY_DEVICE:
      return subcommand.takesDevice;
    case OptionRow::TakenBy::ITS_SUBCOMMANDS:
      break;
  }
  // A name among the takers, whole.
  const std::string takers = std::string(" ") + option.takers + " ";
  return takers.find(std::string(" ") + subcommand.name + " ") != std::string::npos;
}
