// The kinds of row the console companion is made of: subcommands, a session's commands, the
// words that stand alone and the options. The parser reads the rows to know what a word means and
// what it sets, the dispatcher reads an action to know what the command needs before it runs (the
// device chosen, or chosen and held open; the EEPROM read), and the help is generated from the
// same rows, so what the help shows is exactly what is accepted. The rows themselves live in the
// command table, which names the commands; no command names its own row.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/framework/cli_command.h"
#include "cli/framework/exit_status.h"

struct CommandContext;
struct Outcome;

// What the dispatcher does for a command before its own work.
enum class DeviceUse {
  NONE,       // nothing: the command lists or needs no device
  CHOSEN,     // the device the key names is chosen; the command makes its own transactions
  HELD_OPEN,  // chosen and opened; closed once the command (or the session) is done with it
};

struct Action {
  // What the driver library must offer besides the six operations every library has.
  enum class Needs { SIX_OPERATIONS, EEPROM_READ };
  Outcome (*run)(CommandContext& context) = nullptr;
  DeviceUse use = DeviceUse::NONE;
  Needs needs = Needs::SIX_OPERATIONS;
};

struct OptionRow;
struct Subcommand;

// A table's rows, in its order; the table lives as long as the program.
template <class Row>
struct Rows {
  const Row* first = nullptr;
  const Row* last = nullptr;
  const Row* begin() const { return first; }
  const Row* end() const { return last; }
};

// Rows kept as values, seen one pointer at a time, as a list of rows elsewhere is.
template <class Row>
struct RowPointers {
  struct Iterator {
    const Row* at;
    const Row* operator*() const { return at; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };
  const Row* first = nullptr;
  const Row* last = nullptr;
  Iterator begin() const { return {first}; }
  Iterator end() const { return {last}; }
};

// Reads a subcommand's plain words, those after its DEVICE, into what its command reads, with
// the options given beside them; gives the reason when they cannot be used. A row without one
// takes no such words.
using WordReader = std::string (*)(const Subcommand& row, const std::vector<std::string>& words,
                                   const GivenOptions& options, Operands& operands);

struct Subcommand {
  // What a row is to a session: the subcommand that reads the session's commands (the help lists
  // them below it), or the command after which a session ends.
  enum class InSession { NOTHING, READS_COMMANDS, ENDS_IT };

  const char* name = nullptr;
  InSession inSession = InSession::NOTHING;
  bool takesDevice = false;     // a DESCRIPTION (or --serial, --location) before its other words
  WordReader words = nullptr;   // null when it takes no other plain words
  const char* wordsShown = "";  // the plain words as the usage writes them; options are added
  const char* summary = "";     // lines separated by '\n'
  const Action* action = nullptr;
  // Its own help's: command lines to copy, one a line, each as a shell gives it (a DESCRIPTION
  // in double quotes, "< FILE" for standard input); the statuses it can end with; and lines
  // that say more, after its summary. None for a session's command.
  const char* examples = nullptr;
  Rows<ExitStatusRow> statuses{};
  const char* details = nullptr;
};

// A word that stands alone on the command line instead of a subcommand.
struct StandaloneWord {
  const char* word;
  CliCommand::Kind kind;
  const char* summary;      // null for a word shown beside the first of its kind
  const OptionRow* option;  // the one option that may follow it (one without a value), or null
};

// What the parser keeps while it reads a subcommand's words, for the option rows to set.
struct ParseState {
  CliCommand& command;
  bool deviceNamed = false;
  bool help = false;
};

// The names of the subcommands (and a session's commands) that take an option of their own, each
// a row's name, which the table checks as it is compiled; unused places are null.
using Takers = std::array<const char*, 3>;

// An option that follows a subcommand's name.
struct OptionRow {
  // Who takes it: the subcommands (and a session's commands) it names, every subcommand that
  // takes a DEVICE, or every subcommand (not a session's commands).
  enum class TakenBy { ITS_SUBCOMMANDS, EVERY_DEVICE, EVERY_SUBCOMMAND };
  enum class Shown {
    IN_USAGE,   // in the usage line of each subcommand that takes it
    AS_DEVICE,  // a way to name the DEVICE: in the legend of DEVICE
    AS_HELP,    // asks for the help: "SUBCOMMAND --help"
    IN_WORDS,   // in the plain words its subcommands' usage shows, as "[--until CBUSn=...]"
  };
  const char* name = nullptr;       // "--serial"; matched without regard to case
  const char* valueName = nullptr;  // "SERIAL", or "DURATION", which the parser checks; or null
  const char* help = nullptr;       // one line
  Takers takers{};                  // ITS_SUBCOMMANDS: {"list"}, {"wait", "watch"}; else none
  TakenBy takenBy = TakenBy::ITS_SUBCOMMANDS;
  Shown shown = Shown::IN_USAGE;
  // Whether the usage lines show it after its subcommands' names, where it is also given once.
  constexpr bool inUsage() const { return shown == Shown::IN_USAGE || shown == Shown::IN_WORDS; }
  // What the option does to the command line as a whole (names the device, asks for JSON or the
  // help, chooses another action); gives the reason when its value cannot be used. Null for an
  // option of the command's own, which the command reads from what was given.
  std::string (*set)(ParseState& state, const std::string& value) = nullptr;
};

// Every row of the program, each table in the help's order.
struct CommandTable {
  Rows<Subcommand> subcommands;
  Rows<Subcommand> sessionCommands;  // a session's commands: rows of the same kind, no DEVICE
  Rows<StandaloneWord> standaloneWords;
  RowPointers<OptionRow> options;
};

// Whether the subcommand (or, with `inSession`, the session's command) takes the option.
bool takesOption(const Subcommand& subcommand, const OptionRow& option, bool inSession);
