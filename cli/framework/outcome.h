// What a command of the console companion found, as values: its exit status, its result, and
// for a failure its words and, for an ambiguous choice, the devices the key could mean. A command
// never writes a line; a renderer (renderer.h) turns an outcome into the program's output, and a
// session's replies are made from the same values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/framework/exit_status.h"
#include "cli/framework/pin_verdict.h"
#include "device/device_choice.h"
#include "device/eeprom_image.h"
#include "pins/pin_levels.h"

// list: the devices of the pin kind, in the list's order; with --all every record, in the
// driver's order.
struct DeviceList {
  std::vector<ListedDevice> devices;
  bool details = false;  // --long: serial number, location and use too
  bool all = false;      // --all: every kind, each with its type code first
};

// set: every write was made.
struct PinsSet {};

// read CBUSn ...: the levels read, of which only the pins named are shown.
struct NamedLevels {
  PinLevels levels;
  std::array<bool, CBUS_PIN_COUNT> named{};
};

// wait: whether the levels came, the last levels read, and when: from the wait's first read to
// the read that met it (or its last), and in a session from the session's last write to that
// read, in whole milliseconds rounded up; every read stamped when its driver call returned.
struct WaitResult {
  bool met = false;
  PinLevels levels;
  std::uint32_t afterMs = 0;
  std::uint32_t everyMs = 0;                  // the poll period: the resolution of the times
  std::optional<std::uint32_t> sinceWriteMs;  // none outside a session, or before its first write
  bool timesShown = false;                    // --time: the text shows the times too
};

// watch: the levels of one read, when it came (from the first read, in whole milliseconds rounded
// up) and the pins that differ from the read before; the first read changes none.
struct PinChange {
  std::uint32_t tMs = 0;
  PinLevels levels;
  std::array<bool, CBUS_PIN_COUNT> changed{};
};

struct HelpText {
  std::vector<std::string> lines;
};

// A session's help: the names of its commands.
struct CommandNames {
  std::vector<std::string> names;
};

struct VersionText {
  const char* version;
};

// Nothing (sleep, quit, a session's end, a failure), or one of the results: read gives the
// levels (of the pins it names, when it names some), check the functions, check --drive-pins the
// verdicts, watch a change at a time.
using Result =
    std::variant<std::monostate, DeviceList, PinsSet, PinLevels, NamedLevels, WaitResult, PinChange,
                 CbusFunctions, PinVerdicts, HelpText, CommandNames, VersionText>;

struct Outcome {
  int status = EXIT_DONE;
  Result result;
  // Why the status is not 0, in one line without any prefix; empty for success and for a stop.
  std::string message;
  // A line a one-shot command's failure tells after its message: what else to know. A session's
  // reply, one line, leaves it out.
  std::string nextLine;
  // The usage, told before the message, for a command line with no words at all.
  std::vector<std::string> usage;
  // An ambiguous choice: every device the key matches, in the list's order.
  std::vector<ListedDevice> candidates;
  // A session's command before which the device was opened again and its pins set as before:
  // the board opened.
  std::optional<ListedDevice> reopened;

  static Outcome done(Result result = {}) {
    return {EXIT_DONE, std::move(result), {}, {}, {}, {}, {}};
  }
  static Outcome failed(int status, std::string message, Result result = {}) {
    return {status, std::move(result), std::move(message), {}, {}, {}, {}};
  }
  // Ended by Ctrl+C or the console closing: nothing is told.
  static Outcome interrupted() { return {EXIT_INTERRUPTED, {}, {}, {}, {}, {}, {}}; }
};
