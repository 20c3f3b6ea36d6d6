#include "cli/framework/command_rows.h"

#include <string_view>

bool takesOption(const Subcommand& subcommand, const OptionRow& option, bool inSession) {
  switch (option.takenBy) {
    case OptionRow::TakenBy::EVERY_SUBCOMMAND:
      return !inSession;
    case OptionRow::TakenBy::EVERY_DEVICE:
      return subcommand.takesDevice;
    case OptionRow::TakenBy::ITS_SUBCOMMANDS:
      break;
  }
  for (const char* name : option.takers) {
    if (name && std::string_view(name) == subcommand.name) return true;
  }
  return false;
}
