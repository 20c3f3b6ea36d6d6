// One parsed command line of the console companion: which subcommand, the device it names and
// the pin settings it asks for. A plain value.
#pragma once

#include <string>

#include "pins/pin_settings.h"

struct Subcommand;

struct CliCommand {
  enum class Kind { RUN, HELP, VERSION };
  Kind kind = Kind::RUN;
  const Subcommand* subcommand = nullptr;  // for RUN
  std::string description;
  // Every pin the command line does not name is an input.
  PinSettings settings{};
};
