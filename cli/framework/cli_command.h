// One parsed command line of the console companion: which subcommand and what it is to do, the
// device it names and what it asks of the pins. Plain values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "device/device_key.h"
#include "pins/pin_levels.h"
#include "pins/pin_names.h"
#include "pins/pin_settings.h"

struct Subcommand;
struct Action;

// How often wait reads when --every does not say.
constexpr std::uint32_t DEFAULT_EVERY_MS = 10;

// The device as the user named it: by description, serial number or location.
struct NamedDevice {
  std::uint32_t by = OPEN_BY_DESCRIPTION;
  std::string text;  // description or serial number
  std::uint32_t location = 0;

  // Refers to this object's text.
  DeviceKey key() const { return {by, by == OPEN_BY_LOCATION ? nullptr : text.c_str(), location}; }
};

// One write of `set`: made `afterMs` after the write before it returned (the first at once).
// Every pin the group does not name is an input in `settings`; a session changes only the pins
// `named`.
struct TimedWrite {
  std::uint32_t afterMs = 0;
  PinSettings settings{};
  std::array<bool, CBUS_PIN_COUNT> named{};
  std::optional<PinFamily> family;  // how the pins were named: CBUSn, or an FT232H's ACBUSn
};

// What `wait` waits for: every pin named reading the level given.
struct PinCondition {
  std::array<bool, CBUS_PIN_COUNT> named{};
  PinLevels levels;
  std::optional<PinFamily> family;  // how the pins were named

  // Whether every pin named reads its level.
  bool metBy(const PinLevels& read) const {
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (named[n] && read.high[n] != levels.high[n]) return false;
    }
    return true;
  }
};

// What a subcommand's plain words (after the DEVICE) were read as, by the reader its row names:
// nothing, set's timed writes, wait's levels, or a session's pause.
struct Pause {
  std::uint32_t milliseconds = 0;
};
using Operands = std::variant<std::monostate, std::vector<TimedWrite>, PinCondition, Pause>;

// The options given after a subcommand that are its own (not the device's, --json or --help),
// each by its name with its value as the user wrote it, already checked by the parser. A command
// reads those it takes into values of its own.
class GivenOptions {
 public:
  void add(const char* name, std::string value) { m_given.emplace_back(name, std::move(value)); }
  bool has(const std::string& name) const { return value(name) != nullptr; }
  // The value given, or null.
  const std::string* value(const std::string& name) const;
  // A DURATION's milliseconds; nothing when it was not given.
  std::optional<std::uint32_t> duration(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, std::string>> m_given;
};

struct CliCommand {
  enum class Kind { RUN, HELP, VERSION };
  Kind kind = Kind::RUN;
  const Subcommand* subcommand = nullptr;  // for RUN, and for a subcommand's HELP
  const Action* action = nullptr;          // for RUN: the subcommand's, or one an option chose
  NamedDevice device;
  Operands operands;     // what the row's word reader made of the plain words
  GivenOptions options;  // the subcommand's own options
  bool json = false;     // the output in JSON: every subcommand's --json
};

// How the command's words named pins (CBUSn, or an FT232H's ACBUSn); nothing when they named none.
std::optional<PinFamily> pinFamilyNamed(const CliCommand& command);

// The operands as the command that reads them takes them; a row that reads them otherwise is
// the table's fault, and gets nothing.
template <class Operand>
const Operand& operandsOf(const CliCommand& command) {
  static const Operand none{};
  const Operand* found = std::get_if<Operand>(&command.operands);
  return found ? *found : none;
}
