/*
 * Decides whether a subcommand takes an option, from the group the option is for or the names it
 * lists.
 */
#include "cli/framework/command_rows.h"

#include <algorithm>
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
  return std::any_of(option.takers.begin(), option.takers.end(), [&](const char* name) {
    // Unused places are null, and a string_view must not be built from null.
    return name && std::string_view(name) == subcommand.name;
  });
}
