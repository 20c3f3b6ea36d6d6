// The console companion's subcommands and options as data. The parser reads the rows to know
// what a word means and what it sets, the dispatcher reads them to know what a command needs
// before it runs (the device chosen, or chosen and held open), and the help (help.h) is
// generated from the same rows, so what the help shows is exactly what is accepted.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/device_choice.h"
#include "device/driver.h"
#include "device/open_device.h"

class ConsoleNotices;

// What the dispatcher does for a command before its own work.
enum class DeviceUse {
  NONE,       // nothing: the command lists or needs no device
  CHOSEN,     // the device the key names is chosen; the command makes its own transactions
  HELD_OPEN,  // chosen and opened; closed by the dispatcher when the command is done
};

// What a command starts from.
struct CommandContext {
  const CliCommand& command;
  Driver& driver;
  CliHost& host;
  ConsoleNotices& notices;
  const ListedDevice* device = nullptr;  // CHOSEN, HELD_OPEN: the one the key names
  OpenDevice* open = nullptr;            // HELD_OPEN
  // In a session, what it last wrote to the pins since the device was opened; null elsewhere.
  PinSettings* written = nullptr;
};

struct Action {
  // What the driver library must offer besides the six operations every library has.
  enum class Needs { SIX_OPERATIONS, EEPROM_READ };
  // Gives the exit status.
  int (*run)(CommandContext& context) = nullptr;
  DeviceUse use = DeviceUse::NONE;
  Needs needs = Needs::SIX_OPERATIONS;
};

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

  const char* name;
  unsigned id;  // one bit, for the option rows that name who takes them
  unsigned takes;
  const char* wordsShown;  // the plain words as the usage writes them; options are added
  const char* summary;     // lines separated by '\n'
  const Action* action;
};

// A word that stands alone on the command line instead of a subcommand.
struct StandaloneWord {
  const char* word;
  CliCommand::Kind kind;
  const char* summary;  // null for a word shown beside the first of its kind
};

// What the parser keeps while it reads a subcommand's words, for the option rows to set.
struct ParseState {
  CliCommand& command;
  bool deviceNamed = false;
  bool help = false;
};

// An option that follows a subcommand's name.
struct OptionRow {
  enum class Shown {
    IN_USAGE,   // in the usage line of each subcommand that takes it
    AS_DEVICE,  // a way to name the DEVICE: in the legend of DEVICE
    AS_HELP,    // asks for the help: "SUBCOMMAND --help"
  };
  const char* name;       // "--serial"; matched without regard to case
  const char* valueName;  // "SERIAL"; null for an option without a value
  const char* help;       // one line
  unsigned takenBy;       // the ids of the subcommands that take it
  Shown shown;
  // Sets what the option says; gives the reason when its value cannot be used.
  std::string (*set)(ParseState& state, const std::string& value);
};

// Null when nothing has that name; names are lower case.
const Subcommand* findSubcommand(const std::string& name);
// The commands a session takes, one a line: rows of the same kind, with no DEVICE.
const Subcommand* findSessionCommand(const std::string& name);
const StandaloneWord* findStandaloneWord(const std::string& word);
const OptionRow* findOptionRow(const std::string& name);

// A table's rows, in its order; the table lives as long as the program.
template <class Row>
struct Rows {
  const Row* first;
  const Row* last;
  const Row* begin() const { return first; }
  const Row* end() const { return last; }
};

// Every table, in the help's order, for the help and the parser's tests.
Rows<Subcommand> subcommandRows();
Rows<Subcommand> sessionCommandRows();
Rows<StandaloneWord> standaloneWords();
Rows<OptionRow> optionRows();
