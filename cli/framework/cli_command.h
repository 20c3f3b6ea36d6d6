// One parsed command line of the console companion: which subcommand and what it is to do, the
// device it names and what it asks of the pins. Plain values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/device_key.h"
#include "pins/pin_levels.h"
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
};

// What `wait` waits for: every pin named reading the level given.
struct PinCondition {
  std::array<bool, CBUS_PIN_COUNT> named{};
  PinLevels levels;
};

struct CliCommand {
  enum class Kind { RUN, HELP, VERSION };
  Kind kind = Kind::RUN;
  const Subcommand* subcommand = nullptr;  // for RUN
  const Action* action = nullptr;          // for RUN: the subcommand's, or one an option chose
  NamedDevice device;
  std::vector<TimedWrite> writes;  // set: at least one
  PinCondition condition;          // wait
  std::optional<std::uint32_t> timeoutMs;
  std::uint32_t everyMs = DEFAULT_EVERY_MS;
  std::uint32_t sleepMs = 0;  // a session's sleep
  bool longList = false;
  bool allRecords = false;  // list --all
  bool json = false;        // the output in JSON
  // session
  bool stopOnError = false;
  bool exitOnEof = false;                // the end of standard input ends it, mid-command too
  bool release = false;                  // every pin an input before the close
  std::optional<std::uint32_t> leaseMs;  // no byte for this long ends it, mid-command too
  std::string leaseText;                 // the lease's DURATION as the user wrote it
};
