// The kinds of row the console companion is made of: subcommands, a session's commands, the
// words that stand alone and the options. The parser reads the rows to know what a word means and
// what it sets, the dispatcher reads an action to know what the command needs before it runs (the
// device chosen, or chosen and held open; the EEPROM read), and the help is generated from the
// same rows, so what the help shows is exactly what is accepted. The rows themselves live in the
// command table, which names the commands; no command names its own row.
#pragma once

#include <array>
#include <string>

#include "cli/framework/cli_command.h"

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

// At most this many options of a subcommand's own; the device options and the help words come
// with what it takes.
constexpr std::size_t MOST_OWN_OPTIONS = 5;
using OwnOptions = std::array<const OptionRow*, MOST_OWN_OPTIONS>;

struct Subcommand {
  // The plain words a subcommand takes after its name: a set of these.
  enum Takes : unsigned {
    NOTHING = 0,
    DEVICE = 1 << 0,        // a DESCRIPTION (or --serial, --location)
    TIMED_WRITES = 1 << 1,  // groups of CBUSn=high|low|in with DURATIONs between them
    LEVELS = 1 << 2,        // CBUSn=high|low to wait for
    PIN_CHANGES = 1 << 3,   // as TIMED_WRITES, at least one pin named: a session's set
    ONE_DURATION = 1 << 4,  // a DURATION: a session's sleep
  };
  // What a row is to a session: the subcommand that reads the session's commands (the help lists
  // them below it), or the command after which a session ends.
  enum class InSession { NOTHING, READS_COMMANDS, ENDS_IT };

  const char* name;
  unsigned takes;
  InSession inSession;
  const char* wordsShown;  // the plain words as the usage writes them; options are added
  const char* summary;     // lines separated by '\n'
  const Action* action;
  OwnOptions options;  // null after the last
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

// An option that follows a subcommand's name.
struct OptionRow {
  // Who takes it: the subcommands whose rows name it, every subcommand that takes a DEVICE, or
  // every subcommand (not a session's commands).
  enum class TakenBy { ITS_SUBCOMMANDS, EVERY_DEVICE, EVERY_SUBCOMMAND };
  enum class Shown {
    IN_USAGE,   // in the usage line of each subcommand that takes it
    AS_DEVICE,  // a way to name the DEVICE: in the legend of DEVICE
    AS_HELP,    // asks for the help: "SUBCOMMAND --help"
  };
  const char* name;       // "--serial"; matched without regard to case
  const char* valueName;  // "SERIAL"; null for an option without a value
  const char* help;       // one line
  TakenBy takenBy;
  Shown shown;
  // Sets what the option says; gives the reason when its value cannot be used.
  std::string (*set)(ParseState& state, const std::string& value);
};

// A table's rows, in its order; the table lives as long as the program.
template <class Row>
struct Rows {
  const Row* first;
  const Row* last;
  const Row* begin() const { return first; }
  const Row* end() const { return last; }
};

// Every row of the program, each table in the help's order.
struct CommandTable {
  Rows<Subcommand> subcommands;
  Rows<Subcommand> sessionCommands;  // a session's commands: rows of the same kind, no DEVICE
  Rows<StandaloneWord> standaloneWords;
  Rows<const OptionRow*> options;
};

// Whether the subcommand (or, with `inSession`, the session's command) takes the option.
bool takesOption(const Subcommand& subcommand, const OptionRow& option, bool inSession);
