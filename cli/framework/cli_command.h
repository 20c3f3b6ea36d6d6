// One parsed command line of the console companion: which subcommand and what it is to do, the
// device it names and what it asks of the pins. Plain values.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/device_key.h"
#include "pins/pin_names.h"

struct Subcommand;
struct Action;

// How often wait and watch read when --every does not say.
constexpr std::uint32_t DEFAULT_EVERY_MS = 10;

// The device as the user named it: by description, serial number or location.
struct NamedDevice {
  std::uint32_t by = OPEN_BY_DESCRIPTION;
  std::string text;  // description or serial number
  std::uint32_t location = 0;

  // Refers to this object's text.
  DeviceKey key() const { return {by, by == OPEN_BY_LOCATION ? nullptr : text.c_str(), location}; }
};

// What a row's word reader made of a subcommand's plain words: a value of the reader's own type,
// which only the command of that row reads, so that a new shape of words needs nothing of the
// framework; and how the words named pins (CBUSn, or an FT232H's ACBUSn), which the dispatcher
// checks against the board before it is opened.
class Operands {
 public:
  template <class Value>
  Value& hold(Value value) {
    m_value = std::move(value);
    return *std::any_cast<Value>(&m_value);
  }
  // The value the reader made, when it is of this type; null otherwise.
  template <class Value>
  const Value* find() const {
    return std::any_cast<Value>(&m_value);
  }

  std::optional<PinFamily> family;  // nothing when the words named no pin

 private:
  std::any m_value;
};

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

// The operands as the command that reads them takes them; a row that reads them otherwise is
// the table's fault, and gets nothing.
template <class Operand>
const Operand& operandsOf(const CliCommand& command) {
  static const Operand none{};
  const auto* found = command.operands.find<Operand>();
  return found ? *found : none;
}
