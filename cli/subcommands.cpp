/*
 * Ties each command word to the plain words it takes, its help text and the Action that runs it,
 * and each option to the commands that accept it. Rows are matched through id bits: an option
 * belongs to a command when the command's id is in the option's takenBy. The setters write into
 * the ParseState they are given and return an empty string on success, otherwise the message to
 * show. The tables are constant and private to this file; other code gets pointers to rows from
 * the find functions or walks a whole table through Rows.
 */
#include "cli/subcommands.h"

#include "cli/command_line.h"
#include "cli/device_commands.h"
#include "cli/eeprom_check.h"
#include "cli/pin_check.h"
#include "cli/pin_wait.h"
#include "cli/session.h"

namespace {

using Takes = Subcommand::Takes;
using Shown = OptionRow::Shown;

// Each command needs a bit of its own, because takenBy is a set of them. For example --timeout has
// WAIT | SESSION_WAIT = 8 | 256 = 264, which includes both waits but not READ (4).
constexpr unsigned LIST = 1 << 0;
constexpr unsigned SET = 1 << 1;
constexpr unsigned READ = 1 << 2;
constexpr unsigned WAIT = 1 << 3;
constexpr unsigned CHECK = 1 << 4;
constexpr unsigned SESSION = 1 << 5;
// The SESSION_ bits are left out, so --help, whose row has ALL, does not belong to the commands
// typed inside a session.
constexpr unsigned ALL = LIST | SET | READ | WAIT | CHECK | SESSION;
constexpr unsigned WITH_A_DEVICE = SET | READ | WAIT | CHECK | SESSION;
// A session's commands, which name no device.
constexpr unsigned SESSION_SET = 1 << 6;
constexpr unsigned SESSION_READ = 1 << 7;
constexpr unsigned SESSION_WAIT = 1 << 8;
constexpr unsigned SESSION_SLEEP = 1 << 9;
constexpr unsigned SESSION_QUIT = 1 << 10;

constexpr Action LIST_DEVICES{&runList, DeviceUse::NONE};
constexpr Action SET_PINS{&runSet, DeviceUse::HELD_OPEN};
constexpr Action READ_PINS{&runRead, DeviceUse::HELD_OPEN};
constexpr Action WAIT_FOR_PINS{&runWait, DeviceUse::HELD_OPEN};
// This is the one action that sets needs; CHECK_BY_DRIVING keeps the default, so --drive-pins
// drops the EEPROM requirement along with this action.
constexpr Action CHECK_THE_EEPROM{&runEepromCheck, DeviceUse::HELD_OPEN,
                                  Action::Needs::EEPROM_READ};
// Each step is a transaction of its own, the last write included, so the check opens for itself.
constexpr Action CHECK_BY_DRIVING{&runCheck, DeviceUse::CHOSEN};
// A session opens, and after a failure opens again, for itself.
constexpr Action HOLD_A_SESSION{&runSession, DeviceUse::CHOSEN};
// In a session, HELD_OPEN makes Session::answer reopen a closed device before the command runs and
// close it after a failure other than a timeout.
constexpr Action SESSION_PIN_CHANGES{&runSessionSet, DeviceUse::HELD_OPEN};
// With NONE, a pause does not reopen a device that an earlier failure closed, and a pause that is
// interrupted does not close one.
constexpr Action SESSION_PAUSE{&runSessionSleep, DeviceUse::NONE};
// Session::answer knows the end by comparing run with &runSessionQuit, not by the word "quit", so
// the session would carry on after an action with another function.
constexpr Action SESSION_END{&runSessionQuit, DeviceUse::NONE};

const Subcommand SUBCOMMANDS[] = {
    {"list", LIST, Takes::NOTHING, "",
     "print the attached FT232R and FT245R devices; --long adds each one's\n"
     "serial number, location, and whether another program has it open",
     &LIST_DEVICES},
    {"set", SET, Takes::DEVICE | Takes::TIMED_WRITES,
     "DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]",
     "drive the pins in one write; a pin not named is an input; a DURATION\n"
     "between two groups makes the next group a new write that much later",
     &SET_PINS},
    {"read", READ, Takes::DEVICE, "DEVICE", "print the levels of the four pins", &READ_PINS},
    {"wait", WAIT, Takes::DEVICE | Takes::LEVELS, "DEVICE CBUSn=high|low ...",
     "read the pins at once, then every 10ms (or --every), until each pin named\n"
     "reads its level; print the levels; --timeout gives up with status 4",
     &WAIT_FOR_PINS},
    {"check", CHECK, Takes::DEVICE, "DEVICE",
     "read each pin's function from the EEPROM, driving nothing, and say\n"
     "whether all four are I/O pins; with --drive-pins, drive each pin high\n"
     "and low in turn instead and say which pins follow",
     &CHECK_THE_EEPROM},
    {"session", SESSION, Takes::DEVICE, "DEVICE",
     "hold the device open and take one command a line on standard input, each\n"
     "answered by one line (ok, error: or timeout:); the commands are",
     &HOLD_A_SESSION},
};

// read and wait share their Action objects with the one-shot commands but have ids of their own,
// so options can be granted separately. set has its own action because runSessionSet merges into
// what was last written: "CBUS0=high" followed by "CBUS1=low" leaves CBUS0 high.
const Subcommand SESSION_COMMANDS[] = {
    {"set", SESSION_SET, Takes::PIN_CHANGES, "CBUSn=high|low|in ... [DURATION CBUSn=... ...]",
     "as set, but only the pins named change", &SESSION_PIN_CHANGES},
    {"read", SESSION_READ, Takes::NOTHING, "", "ok and the levels", &READ_PINS},
    {"wait", SESSION_WAIT, Takes::LEVELS, "CBUSn=high|low ...", "as wait", &WAIT_FOR_PINS},
    {"sleep", SESSION_SLEEP, Takes::ONE_DURATION, "DURATION", "ok once that long has passed",
     &SESSION_PAUSE},
    {"quit", SESSION_QUIT, Takes::NOTHING, "", "ok, close the device and end", &SESSION_END},
};

// The row with a summary comes first of its kind; the null ones after it are other spellings that
// give the same Kind.
const StandaloneWord STANDALONE_WORDS[] = {
    {"--help", CliCommand::Kind::HELP, "print this help"},
    {"-h", CliCommand::Kind::HELP, nullptr},
    {"/?", CliCommand::Kind::HELP, nullptr},
    {"help", CliCommand::Kind::HELP, nullptr},
    {"--version", CliCommand::Kind::VERSION, "print the version"},
};

constexpr const char* DEVICE_TWICE =
    "the device is named twice; name it once, by its DESCRIPTION, --serial or --location";

std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

// A second naming is refused even if it names the same device, and the first one stays in the
// command.
std::string nameDevice(ParseState& state, NamedDevice device) {
  if (state.deviceNamed) return DEVICE_TWICE;
  state.command.device = std::move(device);
  state.deviceNamed = true;
  return "";
}

// An empty value does not count as naming the device. If one is already named, that message wins
// over the complaint about the value, as in setLocation.
std::string setSerial(ParseState& state, const std::string& value) {
  if (value.empty()) return state.deviceNamed ? DEVICE_TWICE : "the SERIAL number is empty";
  return nameDevice(state, {OPEN_BY_SERIAL_NUMBER, value, 0});
}

// "0x0213" and "531" name the same port. The serial field stays empty, as the location field is 0
// for a serial number.
std::string setLocation(ParseState& state, const std::string& value) {
  const std::optional<std::uint32_t> location = parseLocation(value);
  if (!location) {
    return state.deviceNamed
               ? DEVICE_TWICE
               : quoted(value) + " is not a LOCATION; write a 32-bit number, decimal or 0x hex";
  }
  return nameDevice(state, {OPEN_BY_LOCATION, "", *location});
}

// The test is whether a duration was parsed, not whether it is nonzero. A value that cannot be
// parsed leaves timeoutMs empty.
std::string setTimeout(ParseState& state, const std::string& value) {
  state.command.timeoutMs = parseDuration(value);
  return state.command.timeoutMs ? "" : notADuration(value);
}

// Parsed into a local first, so that a bad value leaves the interval already in everyMs untouched.
std::string setEvery(ParseState& state, const std::string& value) {
  const std::optional<std::uint32_t> every = parseDuration(value);
  if (!every) return notADuration(value);
  state.command.everyMs = *every;
  return "";
}

std::string setLong(ParseState& state, const std::string&) {
  state.command.longList = true;
  return "";
}

// Replaces the action taken from the check row, so that one must already be in the command when
// this runs; set later, it would undo the option. The row's takenBy is CHECK alone, which keeps
// this from being offered for another command's action.
std::string setDrivePins(ParseState& state, const std::string&) {
  state.command.action = &CHECK_BY_DRIVING;
  return "";
}

std::string setStopOnError(ParseState& state, const std::string&) {
  state.command.stopOnError = true;
  return "";
}

std::string setHelp(ParseState& state, const std::string&) {
  state.help = true;
  return "";
}

// A null valueName marks an option without a value; the setters of those rows ignore their second
// argument.
const OptionRow OPTION_ROWS[] = {
    {"--serial", "SERIAL", "the device with this serial number", WITH_A_DEVICE, Shown::AS_DEVICE,
     &setSerial},
    {"--location", "LOCATION", "the device in this USB port, by its location id (0x0213)",
     WITH_A_DEVICE, Shown::AS_DEVICE, &setLocation},
    {"--long", nullptr, "add each one's serial number, location and use", LIST, Shown::IN_USAGE,
     &setLong},
    {"--timeout", "DURATION", "give up after this long, with status 4", WAIT | SESSION_WAIT,
     Shown::IN_USAGE, &setTimeout},
    {"--every", "DURATION", "read this often (10ms when not given)", WAIT | SESSION_WAIT,
     Shown::IN_USAGE, &setEvery},
    {"--stop-on-error", nullptr, "end at the first reply that is not ok", SESSION, Shown::IN_USAGE,
     &setStopOnError},
    {"--drive-pins", nullptr, "drive each pin in turn, not read the EEPROM", CHECK, Shown::IN_USAGE,
     &setDrivePins},
    {"--help", nullptr, "print this help instead of running SUBCOMMAND", ALL, Shown::AS_HELP,
     &setHelp},
};

}  // namespace

const Subcommand* findSubcommand(const std::string& name) {
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    if (name == subcommand.name) return &subcommand;
  }
  return nullptr;
}

// Looks only at the session's table, so "list" and "check" are not found here, just as
// findSubcommand does not find "sleep" or "quit".
const Subcommand* findSessionCommand(const std::string& name) {
  for (const Subcommand& command : SESSION_COMMANDS) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

const StandaloneWord* findStandaloneWord(const std::string& word) {
  for (const StandaloneWord& standalone : STANDALONE_WORDS) {
    if (word == standalone.word) return &standalone;
  }
  return nullptr;
}

// Finds the row whichever command is being parsed, so the caller still has to test takenBy: --long
// is found after set too, but LIST & SET is 0. The comparison is exact, so ignoring case depends
// on the caller passing a lower-case name.
const OptionRow* findOptionRow(const std::string& name) {
  for (const OptionRow& row : OPTION_ROWS) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// The last pointer is one past the final row, as std::end gives it, so it must not be
// dereferenced; last - first is 6 here.
Rows<Subcommand> subcommandRows() {
  return {std::begin(SUBCOMMANDS), std::end(SUBCOMMANDS)};
}

Rows<OptionRow> optionRows() {
  return {std::begin(OPTION_ROWS), std::end(OPTION_ROWS)};
}

Rows<Subcommand> sessionCommandRows() {
  return {std::begin(SESSION_COMMANDS), std::end(SESSION_COMMANDS)};
}

Rows<StandaloneWord> standaloneWords() {
  return {std::begin(STANDALONE_WORDS), std::end(STANDALONE_WORDS)};
}
