/*
 * Holds the constant rows that decide which words quorrel-cli accepts, what its help prints and
 * which function each command runs. Option rows may carry a setter that writes into the parse
 * state and answers with a reason for refusal, empty when the value was taken; command rows point
 * at an action, a reader for their words and, for subcommands, the exit statuses their help
 * explains. An action pairs a run function with how much of the device it needs. The rows refer to
 * one another by name or address, so the order of definition matters: setters and actions come
 * before the rows that point at them. Compile-time checks tie option takers to command names, and
 * commandTable() hands out the whole set.
 */
#include "cli/command_table.h"

#include <iterator>
#include <string_view>

#include "cli/commands/device_commands.h"
#include "cli/commands/drive_check.h"
#include "cli/commands/eeprom_check.h"
#include "cli/commands/pin_toggle.h"
#include "cli/commands/pin_wait.h"
#include "cli/commands/pin_watch.h"
#include "cli/commands/session.h"
#include "cli/framework/word_readers.h"
#include "cli/framework/word_rules.h"
#include "device/duration.h"

namespace {

using TakenBy = OptionRow::TakenBy;
using Shown = OptionRow::Shown;
using InSession = Subcommand::InSession;

// --- what the options set

constexpr const char* DEVICE_TWICE = "the device is named twice; name it once";

// Both ways of naming a device by option end here, so the first name wins and a second is refused:
// `--serial A10K1234 --location 0x0213` keeps the serial number and returns DEVICE_TWICE. An empty
// return means the device was accepted.
std::string nameDevice(ParseState& state, NamedDevice device) {
  // The flag is tested, not the stored device, because a location of 0 is a value that can be
  // stored and could not double as "not named yet".
  if (state.deviceNamed) return DEVICE_TWICE;
  state.command.device = std::move(device);
  state.deviceNamed = true;
  return "";
}

std::string setSerial(ParseState& state, const std::string& value) {
  // An empty value never reaches nameDevice, so the duplicate has to be looked for here too. With
  // a device already named, `--serial ""` is reported as the second name, not as an empty number.
  if (value.empty()) return state.deviceNamed ? DEVICE_TWICE : "the SERIAL number is empty";
  return nameDevice(state, {OPEN_BY_SERIAL_NUMBER, value, 0});
}

// Turns the text into a number before naming the device, so 0x0213 is stored as 531 and a decimal
// 531 names the same port. The text itself is not kept: the description field stays empty for a
// device chosen by location.
std::string setLocation(ParseState& state, const std::string& value) {
  const std::optional<std::uint32_t> location = parseLocation(value);
  if (!location) {
    // As with the serial number, a device already named takes precedence over the bad value in
    // what the user is told. Nothing in the state has changed on either path.
    return state.deviceNamed
               ? DEVICE_TWICE
               : quoted(value) + " is not a LOCATION; write a 32-bit number, decimal or 0x hex";
  }
  // parseLocation's result is dereferenced only here, after the empty case has returned.
  return nameDevice(state, {OPEN_BY_LOCATION, "", *location});
}

// The unnamed parameter is there because setters share one signature; this option's row has no
// value name. Setting the flag twice has no further effect, so a repeat is not refused here.
std::string setJson(ParseState& state, const std::string&) {
  state.command.json = true;
  return "";
}

// The request goes into the parse state, not the command, so asking for help leaves the command's
// own fields untouched. A subcommand that needs a device still answers `set --help` without one.
std::string setHelp(ParseState& state, const std::string&) {
  state.help = true;
  return "";
}

// --- the actions

constexpr Action LIST_DEVICES{&runList, DeviceUse::NONE};
// HELD_OPEN goes with run functions that work on a device already opened for them, while NONE
// marks those that run without one. The choice must agree with what the run function expects,
// since nothing in this table compares the two.
constexpr Action SET_PINS{&runSet, DeviceUse::HELD_OPEN};
constexpr Action TOGGLE_PINS{&runToggle, DeviceUse::HELD_OPEN};
constexpr Action READ_PINS{&runRead, DeviceUse::HELD_OPEN};
constexpr Action WAIT_FOR_PINS{&runWait, DeviceUse::HELD_OPEN};
constexpr Action WATCH_PINS{&runWatch, DeviceUse::HELD_OPEN};
// The only action with a third field: it also needs the driver library to be able to read the
// EEPROM. That is why CHECK_ENDS describes the missing-library status differently from the other
// commands.
constexpr Action CHECK_THE_EEPROM{&runEepromCheck, DeviceUse::HELD_OPEN,
                                  Action::Needs::EEPROM_READ};
// Each step is a transaction of its own, the last write included, so the check opens for itself.
constexpr Action CHECK_BY_DRIVING{&runDriveCheck, DeviceUse::CHOSEN};
// The session subcommand holds the device for its whole run. The SESSION_ actions below belong to
// the lines read within it, while a session's read and wait reuse READ_PINS and WAIT_FOR_PINS
// unchanged.
constexpr Action HOLD_A_SESSION{&runSession, DeviceUse::HELD_OPEN};
constexpr Action SESSION_PIN_CHANGES{&runSessionSet, DeviceUse::HELD_OPEN};
constexpr Action SESSION_TOGGLE{&runSessionToggle, DeviceUse::HELD_OPEN};
// Pausing, quitting, the version and the command names touch no pin, so these four ask for no
// device even though a session has one open.
constexpr Action SESSION_PAUSE{&runSessionSleep, DeviceUse::NONE};
constexpr Action SESSION_END{&runSessionQuit, DeviceUse::NONE};
constexpr Action SESSION_VERSION{&runSessionVersion, DeviceUse::NONE};
constexpr Action SESSION_COMMAND_NAMES{&runSessionHelp, DeviceUse::NONE};

// Replaces the check row's default action, CHECK_THE_EEPROM, and with it the device use, from
// HELD_OPEN to CHOSEN. The row's action must already be in the command when this runs; assigned
// afterwards, it would undo the option.
std::string setDrivePins(ParseState& state, const std::string&) {
  state.command.action = &CHECK_BY_DRIVING;
  return "";
}

// --- the options, each once, in the help's order: each is its row here and, for an option of
// a command's own, the field of that command that reads it

constexpr OptionRow OPTION_ROWS[] = {
    {"--serial", "SERIAL", "the device with this serial number", Takers{}, TakenBy::EVERY_DEVICE,
     Shown::AS_DEVICE, &setSerial},
    {"--location", "LOCATION", "the device in this USB port, by its location id (0x0213)", Takers{},
     TakenBy::EVERY_DEVICE, Shown::AS_DEVICE, &setLocation},
    {"--long", nullptr, "add each one's serial number, location and use", Takers{"list"},
     TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--all", nullptr,
     "every device the driver reports, of any kind, in the driver's order, each with its type "
     "code first",
     Takers{"list"}, TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--timeout", "DURATION", "give up after this long, with status 4", Takers{"wait"},
     TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--every", "DURATION", "read this often ({every} when not given)", Takers{"wait", "watch"},
     TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--time", nullptr,
     "end the levels line with when they came: after=212ms from the first read (and "
     "since-write=215ms in a session, from its last write)",
     Takers{"wait"}, TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--for", "DURATION", "end after this long", Takers{"watch"}, TakenBy::ITS_SUBCOMMANDS,
     Shown::IN_USAGE},
    {"--until", nullptr, "end once the levels after it are read: --until CBUS2=high",
     Takers{"watch"}, TakenBy::ITS_SUBCOMMANDS, Shown::IN_WORDS},
    {"--stop-on-error", nullptr, "end at the first reply that is not ok", Takers{"session"},
     TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--exit-on-eof", nullptr,
     "end as soon as standard input ends, even in the middle of a command (a session then ends "
     "with status 1, as for a lease); use it when a program drives it",
     Takers{"watch", "session"}, TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--lease", "DURATION",
     "end, as --exit-on-eof does, when nothing has come on standard input for this long; any "
     "byte renews it, a blank line too",
     Takers{"watch", "session"}, TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--release", nullptr, "make every pin an input before the session closes the device",
     Takers{"session"}, TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE},
    {"--drive-pins", nullptr, "drive each pin in turn, not read the EEPROM", Takers{"check"},
     TakenBy::ITS_SUBCOMMANDS, Shown::IN_USAGE, &setDrivePins},
    {"--json", nullptr, "write the result, or the error, as one line of JSON", Takers{},
     TakenBy::EVERY_SUBCOMMAND, Shown::IN_USAGE, &setJson},
    {"--help", nullptr, "print SUBCOMMAND's help, with examples, instead of running it", Takers{},
     TakenBy::EVERY_SUBCOMMAND, Shown::AS_HELP, &setHelp},
};

// The row of that name.
constexpr const OptionRow* optionNamed(std::string_view name) {
  // Compares characters, not addresses, because name is a string_view. The search is constexpr so
  // that STANDALONE_WORDS can take the address of a row while it is itself a constant.
  for (const OptionRow& row : OPTION_ROWS) {
    if (name == row.name) return &row;
  }
  // A name without a row gives null, which is also what a standalone word with no option holds. A
  // misspelled name in STANDALONE_WORDS would therefore compile and simply lose its option.
  return nullptr;
}

// --- the subcommands and a session's commands

constexpr Subcommand SESSION_COMMANDS[] = {
    {"set", InSession::NOTHING, false, &readPinChanges,
     "CBUSn=high|low|in ... [DURATION CBUSn=... ...]", "as set, but only the pins named change",
     &SESSION_PIN_CHANGES},
    {"toggle", InSession::NOTHING, false, &readPinNames, "CBUSn ...",
     "as toggle, but only the pins named change", &SESSION_TOGGLE},
    {"read", InSession::NOTHING, false, &readPinsToRead, "[CBUSn ...]",
     "ok and the levels, of the pins named if any", &READ_PINS},
    {"wait", InSession::NOTHING, false, &readLevels, "CBUSn=high|low ...", "as wait",
     &WAIT_FOR_PINS},
    {"sleep", InSession::NOTHING, false, &readOneDuration, "DURATION",
     "ok once that long has passed", &SESSION_PAUSE},
    {"quit", InSession::ENDS_IT, false, nullptr, "", "ok, close the device and end", &SESSION_END},
    {"version", InSession::NOTHING, false, nullptr, "", "ok and quorrel-cli's version",
     &SESSION_VERSION},
    {"help", InSession::NOTHING, false, nullptr, "", "ok and the session's commands",
     &SESSION_COMMAND_NAMES},
};

// --- what each subcommand's exit status means, as its own help says

constexpr const char* NO_LIBRARY = "the driver library could not be loaded";

constexpr ExitStatusRow LIST_ENDS[] = {
    {EXIT_DONE, "done"},
    {EXIT_DEVICE_FAILED,
     "no board is attached, the driver could not list the devices, or the list could not be "
     "written"},
    {EXIT_USAGE, "a usage error"},
    {EXIT_NO_LIBRARY, NO_LIBRARY},
};
// Shared by set, toggle, read and watch, and copied from by position in WAIT_ENDS and CHECK_ENDS.
// Inserting or reordering a row here changes those two as well: index 2 must stay the usage error.
constexpr ExitStatusRow PIN_ENDS[] = {
    {EXIT_DONE, "done"},
    {EXIT_DEVICE_FAILED,
     "no board or more than one matched, the board could not be opened or "
     "driven, or the result could not be written"},
    {EXIT_USAGE, "a usage error, and nothing was opened"},
    {EXIT_NO_LIBRARY, NO_LIBRARY},
};
// The same four endings as PIN_ENDS plus the timeout, which the help of the one-shot commands
// mentions for wait alone.
constexpr ExitStatusRow WAIT_ENDS[] = {
    PIN_ENDS[0],
    PIN_ENDS[1],
    PIN_ENDS[2],
    PIN_ENDS[3],
    {EXIT_TIMED_OUT, "the levels had not come when --timeout ran out"},
};
// Only the usage row is borrowed. The others are worded for check, whose status depends on what it
// found on the pins as well as on whether it could run, and whose two modes fail in different
// ways.
constexpr ExitStatusRow CHECK_ENDS[] = {
    {EXIT_DONE, "all four are I/O pins (with --drive-pins, all four follow)"},
    {EXIT_DEVICE_FAILED,
     "a pin is not an I/O pin (with --drive-pins, does not follow), no board or more than one "
     "matched, the board could not be opened or its EEPROM read, or the result could not be "
     "written"},
    PIN_ENDS[2],
    {EXIT_NO_LIBRARY,
     "the driver library could not be loaded, or (without --drive-pins) it "
     "cannot read the EEPROM"},
};
// Here a usage error can also come from a line read while the session runs, and a timeout from one
// of its wait commands, so the statuses cover replies as well as the start.
constexpr ExitStatusRow SESSION_ENDS[] = {
    {EXIT_DONE, "every reply was ok"},
    {EXIT_DEVICE_FAILED,
     "no board or more than one matched, a command failed on the board, a reply could not be "
     "written, or the end of input (with --exit-on-eof) or the lease cut a command short"},
    {EXIT_USAGE, "the session's words, or a line, were not understood"},
    {EXIT_NO_LIBRARY, NO_LIBRARY},
    {EXIT_TIMED_OUT, "a wait timed out"},
};

// Takes the array by reference so that its length N survives; as a plain pointer it would leave
// std::end nothing to work with. For WAIT_ENDS, N is 5, and the range ends just past the timeout
// row.
template <std::size_t N>
constexpr Rows<ExitStatusRow> endings(const ExitStatusRow (&rows)[N]) {
  return {std::begin(rows), std::end(rows)};
}

// The bool says whether a DEVICE is taken and must agree with the shown words starting with
// DEVICE. A null reader, as for list, check and session, means no words beyond the device and
// options. Summaries are broken by hand to keep help lines within 80 columns, and {every} is
// filled in when printed. Examples must parse as their own subcommand, at least two for each. The
// session summary ends in "the commands are" because its commands are listed right below; its last
// field is the text that follows them.
constexpr Subcommand SUBCOMMANDS[] = {
    {"list", InSession::NOTHING, false, nullptr, "",
     "print the attached boards: FT232R and FT245R (driver type code 5 or 6),\n"
     "FT232H (8, its pins ACBUS5, ACBUS6, ACBUS8 and ACBUS9) and X-series (9);\n"
     "--long adds each one's serial number, location, whether another program\n"
     "has it open, and its chip; --all shows every device and the code it\n"
     "reports",
     &LIST_DEVICES,
     "quorrel-cli list --long\n"
     "quorrel-cli list --all --json",
     endings(LIST_ENDS)},
    {"set", InSession::NOTHING, true, &readTimedWrites,
     "DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]",
     "drive the pins in one write; a pin not named is an input; a DURATION\n"
     "between two groups makes the next group a new write that much later",
     &SET_PINS,
     "quorrel-cli set \"Relay board\" CBUS0=high CBUS1=low\n"
     "quorrel-cli set --serial A10K1234 CBUS2=low 200ms CBUS2=high\n"
     "quorrel-cli set --serial HS01 ACBUS8=high ACBUS9=in",
     endings(PIN_ENDS)},
    {"toggle", InSession::NOTHING, true, &readPinNames, "DEVICE CBUSn ...",
     "read the pins, then drive each pin named to the other level, in one write;\n"
     "a pin not named is an input",
     &TOGGLE_PINS,
     "quorrel-cli toggle \"Relay board\" CBUS1\n"
     "quorrel-cli toggle --serial HS01 ACBUS5 ACBUS6",
     endings(PIN_ENDS)},
    {"read", InSession::NOTHING, true, &readPinsToRead, "DEVICE [CBUSn ...]",
     "print the levels of the four pins, or of the pins named only, in one read", &READ_PINS,
     "quorrel-cli read \"Relay board\"\n"
     "quorrel-cli read --serial A10K1234 CBUS2 --json",
     endings(PIN_ENDS)},
    {"wait", InSession::NOTHING, true, &readLevels, "DEVICE CBUSn=high|low ...",
     "read the pins at once, then every {every} (or --every), until each pin named\n"
     "reads its level; print the levels; --timeout gives up with status 4",
     &WAIT_FOR_PINS,
     "quorrel-cli wait \"Board under test\" CBUS2=high --timeout 5s\n"
     "quorrel-cli wait --location 0x0213 ACBUS9=low --every 1ms --time",
     endings(WAIT_ENDS)},
    {"watch", InSession::NOTHING, true, &readUntilLevels, "DEVICE [--until CBUSn=high|low ...]",
     "read the pins at once, then every {every} (or --every); print the levels with\n"
     "t=0ms, then each change as it comes (t=1234ms ... changed=CBUS1); a change\n"
     "shorter than the period can be missed; it drives nothing",
     &WATCH_PINS,
     "quorrel-cli watch \"Board under test\" --for 10s\n"
     "quorrel-cli watch --serial A10K1234 --until CBUS1=low --json",
     endings(PIN_ENDS)},
    {"check", InSession::NOTHING, true, nullptr, "DEVICE",
     "read each pin's function from the EEPROM, driving nothing, and say\n"
     "whether all four are I/O pins; with --drive-pins, drive each pin high\n"
     "and low in turn instead and say which pins follow",
     &CHECK_THE_EEPROM,
     "quorrel-cli check \"Relay board\"\n"
     "quorrel-cli check --serial A10K1234 --drive-pins",
     endings(CHECK_ENDS)},
    {"session", InSession::READS_COMMANDS, true, nullptr, "DEVICE",
     "hold the device open and take one command a line on standard input, each\n"
     "answered by one line (ok, error: or timeout:; with --json one object whose\n"
     "\"line\" is the number of the input line it answers, every line read\n"
     "counted, blank lines and comments too); the commands are",
     &HOLD_A_SESSION,
     "quorrel-cli session \"Relay board\" < steps.txt\n"
     "quorrel-cli session --serial A10K1234 --json --exit-on-eof --release",
     endings(SESSION_ENDS),
     "a blank line, or one whose first character other than a space is #, gets\n"
     "no reply; a line longer than 4096 bytes, or holding a NUL, gets error:.\n"
     "Once the device is open, the first line written is ready, a tab and the\n"
     "board as list --long gives it (serial, location, use, description and\n"
     "chip, a tab apart), or with --json {\"ready\": {...}} with the chip and its\n"
     "pin names. The first reply that was not ok gives the exit status, and\n"
     "--stop-on-error ends there"},
};

// Whether one of the rows has this name (by index: the algorithms are constexpr from C++20 on).
template <std::size_t N>
constexpr bool isNamedIn(const Subcommand (&rows)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == rows[i].name) return true;
  }
  return false;
}

// Looks in both tables because a taker may be a row of either. Names such as wait and set occur in
// both, so Takers{"wait"} speaks for the subcommand and the session command alike.
constexpr bool isARowsName(std::string_view name) {
  return isNamedIn(SUBCOMMANDS, name) || isNamedIn(SESSION_COMMANDS, name);
}

// Every option of a command's own names its takers by their rows' names, and only such options.
constexpr bool takersAreRows() {
  // Walks the options at compile time and stops at the first row that breaks either rule.
  for (const OptionRow& option : OPTION_ROWS) {
    const bool own = option.takenBy == TakenBy::ITS_SUBCOMMANDS;
    // Demands that the two facts agree: `--long` is a command's own option and has a first taker,
    // `--json` is for every subcommand and has none. An own option without takers fails, and so
    // does a general option that lists some.
    if (own != (option.takers[0] != nullptr)) return false;
    for (const char* name : option.takers) {
      // Unused slots of the takers array are null and are skipped. A misspelled taker such as
      // "lst" passes the test above but is found in neither table here.
      if (name && !isARowsName(name)) return false;
    }
  }
  return true;
}
// Renaming a command without updating the options that name it stops the build here, before an
// option could quietly lose its command.
static_assert(takersAreRows(), "an option's takers are the names of rows");

// Only the first spelling of help carries a text; the aliases leave it null. These words must not
// be subcommand names as well, though help and version may also be session commands, which are
// looked up in their own table. The last column ties --version to the --json row, found at compile
// time.
constexpr StandaloneWord STANDALONE_WORDS[] = {
    {"--help", CliCommand::Kind::HELP, "print this help", nullptr},
    {"-h", CliCommand::Kind::HELP, nullptr, nullptr},
    {"/h", CliCommand::Kind::HELP, nullptr, nullptr},
    {"/?", CliCommand::Kind::HELP, nullptr, nullptr},
    {"-?", CliCommand::Kind::HELP, nullptr, nullptr},
    {"help", CliCommand::Kind::HELP, nullptr, nullptr},
    {"--version", CliCommand::Kind::VERSION, "print the version", optionNamed("--json")},
};

// Each pair is an array's first row and the place after its last, so a row added to an array is
// included with no change here. The first two pairs both point at Subcommand rows, so their order
// deserves care: swapped, they would still look alike to the compiler.
const CommandTable TABLE{
    {std::begin(SUBCOMMANDS), std::end(SUBCOMMANDS)},
    {std::begin(SESSION_COMMANDS), std::end(SESSION_COMMANDS)},
    {std::begin(STANDALONE_WORDS), std::end(STANDALONE_WORDS)},
    {std::begin(OPTION_ROWS), std::end(OPTION_ROWS)},
};

}  // namespace

// Returns the one table, which lasts as long as the program. Addresses of its rows therefore stay
// valid, and a parsed command's subcommand can be compared with a row by address; a copy of a row
// would not compare equal.
const CommandTable& commandTable() {
  return TABLE;
}
