#include "cli/framework/command_rows.h"

#include <algorithm>

bool takesOption(const Subcommand& subcommand, const OptionRow& option, bool inSession) {
  switch (option.takenBy) {
    case OptionRow::TakenBy::EVERY_SUBCOMMAND:
      return !inSession;
    case OptionRow::TakenBy::EVERY_DEVICE:
      return subcommand.takesDevice;
    case OptionRow::TakenBy::ITS_SUBCOMMANDS:
      break;
  }
  const Rows<const OptionRow*> own = subcommand.options;
  return std::find(own.begin(), own.end(), &option) != own.end();
}
