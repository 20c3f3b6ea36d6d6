#include "cli/subcommands.h"

#include <algorithm>

#include "cli/command_line.h"
#include "cli/device_commands.h"
#include "cli/eeprom_check.h"
#include "cli/pin_check.h"
#include "cli/pin_wait.h"
#include "cli/session.h"

namespace {

using Takes = Subcommand::Takes;
using Shown = OptionRow::Shown;

constexpr unsigned LIST = 1 << 0;
constexpr unsigned SET = 1 << 1;
constexpr unsigned READ = 1 << 2;
constexpr unsigned WAIT = 1 << 3;
constexpr unsigned CHECK = 1 << 4;
constexpr unsigned SESSION = 1 << 5;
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
constexpr Action CHECK_THE_EEPROM{&runEepromCheck, DeviceUse::HELD_OPEN,
                                  Action::Needs::EEPROM_READ};
// Each step is a transaction of its own, the last write included, so the check opens for itself.
constexpr Action CHECK_BY_DRIVING{&runCheck, DeviceUse::CHOSEN};
// A session opens, and after a failure opens again, for itself.
constexpr Action HOLD_A_SESSION{&runSession, DeviceUse::CHOSEN};
constexpr Action SESSION_PIN_CHANGES{&runSessionSet, DeviceUse::HELD_OPEN};
constexpr Action SESSION_PAUSE{&runSessionSleep, DeviceUse::NONE};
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

const Subcommand SESSION_COMMANDS[] = {
    {"set", SESSION_SET, Takes::PIN_CHANGES, "CBUSn=high|low|in ... [DURATION CBUSn=... ...]",
     "as set, but only the pins named change", &SESSION_PIN_CHANGES},
    {"read", SESSION_READ, Takes::NOTHING, "", "ok and the levels", &READ_PINS},
    {"wait", SESSION_WAIT, Takes::LEVELS, "CBUSn=high|low ...", "as wait", &WAIT_FOR_PINS},
    {"sleep", SESSION_SLEEP, Takes::ONE_DURATION, "DURATION", "ok once that long has passed",
     &SESSION_PAUSE},
    {"quit", SESSION_QUIT, Takes::NOTHING, "", "ok, close the device and end", &SESSION_END},
};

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

std::string nameDevice(ParseState& state, NamedDevice device) {
  if (state.deviceNamed) return DEVICE_TWICE;
  state.command.device = std::move(device);
  state.deviceNamed = true;
  return "";
}

std::string setSerial(ParseState& state, const std::string& value) {
  if (value.empty()) return state.deviceNamed ? DEVICE_TWICE : "the SERIAL number is empty";
  return nameDevice(state, {OPEN_BY_SERIAL_NUMBER, value, 0});
}

std::string setLocation(ParseState& state, const std::string& value) {
  const std::optional<std::uint32_t> location = parseLocation(value);
  if (!location) {
    return state.deviceNamed
               ? DEVICE_TWICE
               : quoted(value) + " is not a LOCATION; write a 32-bit number, decimal or 0x hex";
  }
  return nameDevice(state, {OPEN_BY_LOCATION, "", *location});
}

std::string setTimeout(ParseState& state, const std::string& value) {
  state.command.timeoutMs = parseDuration(value);
  return state.command.timeoutMs ? "" : notADuration(value);
}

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

constexpr std::size_t COLUMNS = 80;
// What a summary line is indented by, below its invocation.
constexpr const char* SUMMARY_INDENT = "      ";
// What the rest of a usage line too long for one line is indented by, beyond the line's own.
constexpr std::size_t CONTINUATION_INDENT = 6;
constexpr std::size_t OPTION_COLUMN = 23;

// The last space within the columns that is not inside [ ]; npos when there is none.
std::size_t breakAt(const std::string& line) {
  std::size_t found = std::string::npos;
  int depth = 0;
  for (std::size_t i = line.find_first_not_of(' '); i < line.size() && i <= COLUMNS; ++i) {
    depth += line[i] == '[' ? 1 : line[i] == ']' ? -1 : 0;
    if (line[i] == ' ' && depth == 0) found = i;
  }
  return found;
}

// The line itself when it fits; else broken at its last spaces that fit, between words and
// between bracketed groups.
void addWrapped(std::vector<std::string>& lines, std::string line) {
  while (line.size() > COLUMNS) {
    const std::size_t space = breakAt(line);
    if (space == std::string::npos) break;
    lines.push_back(line.substr(0, space));
    line = std::string(line.find_first_not_of(' ') + CONTINUATION_INDENT, ' ') +
           line.substr(space + 1);
  }
  lines.push_back(line);
}

void addSummary(std::vector<std::string>& lines, const std::string& summary) {
  for (std::size_t at = 0; at < summary.size();) {
    const std::size_t end = std::min(summary.find('\n', at), summary.size());
    lines.push_back(SUMMARY_INDENT + summary.substr(at, end - at));
    at = end + 1;
  }
}

std::string optionWords(const OptionRow& row) {
  return row.valueName ? std::string(row.name) + " " + row.valueName : row.name;
}

// "wait": the subcommands that take the option.
std::string takers(const OptionRow& row) {
  std::string names;
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    if (!(row.takenBy & subcommand.id)) continue;
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

void addStandaloneWords(std::vector<std::string>& lines) {
  for (const StandaloneWord& first : STANDALONE_WORDS) {
    if (!first.summary) continue;
    std::string invocation = std::string("  quorrel-cli ") + first.word;
    std::string others;
    for (const StandaloneWord& word : STANDALONE_WORDS) {
      if (word.kind != first.kind || word.summary) continue;
      others += others.empty() ? " (also " : ", ";
      others += word.word;
    }
    if (!others.empty()) invocation += others + ")";
    lines.push_back(invocation);
    addSummary(lines, first.summary);
  }
}

void addOptions(std::vector<std::string>& lines) {
  lines.emplace_back("options:");
  for (const OptionRow& row : OPTION_ROWS) {
    if (row.shown == Shown::AS_HELP) continue;
    std::string line = "  " + optionWords(row);
    line.append(line.size() < OPTION_COLUMN ? OPTION_COLUMN - line.size() : 1, ' ');
    if (row.shown == Shown::IN_USAGE) line += takers(row) + ": ";
    addWrapped(lines, line + row.help);
  }
}

std::string deviceLegend() {
  std::string legend = "DEVICE is a DESCRIPTION";
  std::vector<const OptionRow*> ways;
  for (const OptionRow& row : OPTION_ROWS) {
    if (row.shown == Shown::AS_DEVICE) ways.push_back(&row);
  }
  for (std::size_t i = 0; i < ways.size(); ++i) {
    legend += i + 1 == ways.size() ? " or " : ", ";
    legend += optionWords(*ways[i]);
  }
  return legend + ";";
}

// "wait CBUSn=high|low ... [--timeout DURATION] [--every DURATION]": the name, the words, then
// each option it takes that the usage shows.
std::string wordsOf(const Subcommand& subcommand) {
  std::string usage = subcommand.name;
  if (*subcommand.wordsShown) usage += std::string(" ") + subcommand.wordsShown;
  for (const OptionRow& row : OPTION_ROWS) {
    if (row.shown == Shown::IN_USAGE && (row.takenBy & subcommand.id)) {
      usage += " [" + optionWords(row) + "]";
    }
  }
  return usage;
}

// What indents a session command below the session's summary, and its own summary below it.
constexpr const char* SESSION_COMMAND_INDENT = "        ";
constexpr const char* SESSION_SUMMARY_INDENT = "            ";

void addSessionCommands(std::vector<std::string>& lines) {
  for (const Subcommand& command : SESSION_COMMANDS) {
    addWrapped(lines, SESSION_COMMAND_INDENT + wordsOf(command));
    lines.push_back(SESSION_SUMMARY_INDENT + std::string(command.summary));
  }
}

}  // namespace

const Subcommand* findSubcommand(const std::string& name) {
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    if (name == subcommand.name) return &subcommand;
  }
  return nullptr;
}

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

const OptionRow* findOptionRow(const std::string& name) {
  for (const OptionRow& row : OPTION_ROWS) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

std::vector<Subcommand> subcommandRows() {
  return {std::begin(SUBCOMMANDS), std::end(SUBCOMMANDS)};
}

std::vector<OptionRow> optionRows() {
  return {std::begin(OPTION_ROWS), std::end(OPTION_ROWS)};
}

std::string usageOf(const Subcommand& subcommand) {
  return std::string("quorrel-cli ") + wordsOf(subcommand);
}

std::vector<std::string> helpLines() {
  std::vector<std::string> lines{"usage:"};
  for (const Subcommand& subcommand : SUBCOMMANDS) {
    addWrapped(lines, "  " + usageOf(subcommand));
    addSummary(lines, subcommand.summary);
    if (subcommand.action == &HOLD_A_SESSION) addSessionCommands(lines);
  }
  for (const OptionRow& row : OPTION_ROWS) {
    if (row.shown != Shown::AS_HELP) continue;
    lines.push_back(std::string("  quorrel-cli SUBCOMMAND ") + row.name);
    addSummary(lines, row.help);
  }
  addStandaloneWords(lines);
  addOptions(lines);
  lines.push_back(deviceLegend());
  lines.emplace_back("DURATION is a whole number of ms or s, from 1ms to 3600s (100ms, 2s).");
  lines.emplace_back(
      "exit status: 0 done; 1 a device operation failed, no device or more than one");
  lines.emplace_back("matched, a check found pins that are not I/O pins, or the result could not");
  lines.emplace_back("be written; 2 a usage error; 3 the driver library could not be loaded; 4 a");
  lines.emplace_back("wait timed out");
  return lines;
}
