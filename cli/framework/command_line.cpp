#include "cli/framework/command_line.h"

#include <algorithm>
#include <cstdio>

#include "device/duration.h"
#include "device/word_text.h"

namespace {

using Takes = Subcommand::Takes;
using Words = std::vector<std::string>;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// What the pin words of one subcommand may say, and how it tells a word that is none.
struct PinGrammar {
  bool inputs;       // CBUSn=in
  const char* hint;  // what to write instead of a word that is no pin word
};
constexpr PinGrammar SET_PINS{
    true,
    "is not a pin setting or a DURATION; write CBUSn=high, CBUSn=low, CBUSn=in or a wait "
    "such as 100ms"};
constexpr PinGrammar WAIT_PINS{false, "is not a pin level; write CBUSn=high or CBUSn=low"};

// CBUSn=STATE: the pin and its state; gives the reason when the word is not one.
std::string parsePinWord(const std::string& word, const PinGrammar& grammar,
                         std::array<bool, CBUS_PIN_COUNT>& named, PinSetting& setting, int& pin) {
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos) return quoted(word) + " " + grammar.hint;
  const std::string name = lowerCase(word.substr(0, equals));
  const std::string state = lowerCase(word.substr(equals + 1));
  if (name.size() != 5 || name.compare(0, 4, "cbus") != 0 || name[4] < '0' || name[4] > '3') {
    return quoted(word) + ": the pins are CBUS0, CBUS1, CBUS2 and CBUS3";
  }
  pin = name[4] - '0';
  if (named[pin]) return "CBUS" + std::to_string(pin) + " is named twice";
  named[pin] = true;
  if (state == "high" || state == "low") {
    setting = {true, state == "high"};
  } else if (state == "in" && grammar.inputs) {
    setting = {false, true};
  } else if (state == "in") {
    return quoted(word) + ": wait waits for high or low";
  } else {
    return quoted(word) + (grammar.inputs ? ": the state must be high, low or in"
                                          : ": the level must be high or low");
  }
  return "";
}

// set's words after the device: groups of pin settings, one write each, with a DURATION
// between two groups. A sequence starts with pin settings, so that no pin is let go before the
// user meant it to be.
std::string parseTimedWrites(const Words& words, CliCommand& command, bool pinsRequired) {
  if (pinsRequired && words.empty()) {
    return "set needs a pin setting, such as CBUS0=low";
  }
  command.writes.assign(1, TimedWrite{});
  std::array<bool, CBUS_PIN_COUNT> named{};
  const std::string* lastDuration = nullptr;
  for (const std::string& word : words) {
    if (!word.empty() && isDigit(word[0])) {
      const std::optional<std::uint32_t> milliseconds = parseDuration(word);
      if (!milliseconds) return notADuration(word);
      if (lastDuration) {
        return "two waits in a row, " + quoted(*lastDuration) + " and " + quoted(word) +
               "; a DURATION stands between two groups of pin settings";
      }
      if (command.writes.size() == 1 && named == std::array<bool, CBUS_PIN_COUNT>{}) {
        return "the wait " + quoted(word) +
               " comes before any pin setting; a sequence starts with pin settings";
      }
      command.writes.push_back({*milliseconds, PinSettings{}});
      named = {};
      lastDuration = &word;
      continue;
    }
    lastDuration = nullptr;
    int pin = 0;
    PinSetting setting;
    std::string error = parsePinWord(word, SET_PINS, named, setting, pin);
    if (!error.empty()) return error;
    command.writes.back().settings.pins[pin] = setting;
    command.writes.back().named[pin] = true;
  }
  if (lastDuration) {
    return "nothing follows the wait " + quoted(*lastDuration) +
           "; a DURATION stands between two groups of pin settings";
  }
  return "";
}

std::string parseLevels(const Words& words, CliCommand& command) {
  for (const std::string& word : words) {
    int pin = 0;
    PinSetting setting;
    std::string error = parsePinWord(word, WAIT_PINS, command.condition.named, setting, pin);
    if (!error.empty()) return error;
    command.condition.levels.high[pin] = setting.high;
  }
  if (words.empty()) return "wait needs a pin and the level to wait for, such as CBUS2=high";
  return "";
}

// The row of that name, or null; names in the rows are lower case.
const StandaloneWord* findRow(Rows<StandaloneWord> rows, const std::string& name) {
  for (const StandaloneWord& row : rows) {
    if (name == row.word) return &row;
  }
  return nullptr;
}

const Subcommand* findRow(Rows<Subcommand> rows, const std::string& name) {
  for (const Subcommand& row : rows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

const OptionRow* findRow(Rows<const OptionRow*> rows, const std::string& name) {
  for (const OptionRow* row : rows) {
    if (name == row->name) return row;
  }
  return nullptr;
}

// The options and words after the subcommand's name.
class ArgumentReader {
 public:
  // `inSession`: the subcommand is one of a session's commands.
  ArgumentReader(const Subcommand& subcommand, const CommandTable& table, bool inSession,
                 CliCommand& command)
      : m_subcommand(subcommand), m_table(table), m_inSession(inSession), m_state{command} {}

  std::string read(const Words& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (asksForHelp(words[i])) {
        m_state.help = true;
        continue;
      }
      std::string error = words[i].rfind("--", 0) == 0 ? option(words, i) : operand(words[i]);
      if (!error.empty()) return error;
    }
    return m_state.help ? "" : finish();
  }

  bool help() const { return m_state.help; }

 private:
  bool takes(unsigned what) const { return (m_subcommand.takes & what) != 0; }

  // After a subcommand's name, -h and /? ask for the help as --help does (a description that is
  // one of them cannot be named).
  bool asksForHelp(const std::string& word) const {
    if (m_inSession || word.empty() || (word[0] != '-' && word[0] != '/') || word.size() < 2 ||
        word[1] == '-') {
      return false;
    }
    const StandaloneWord* standalone = findRow(m_table.standaloneWords, lowerCase(word));
    return standalone && standalone->kind == CliCommand::Kind::HELP;
  }

  // An option and, for one that has a value, the word after it.
  std::string option(const Words& words, std::size_t& i) {
    const OptionRow* row = findRow(m_table.options, lowerCase(words[i]));
    if (!row) return "unknown option " + quoted(words[i]);
    if (!takesOption(m_subcommand, *row, m_inSession)) {
      return quoted(row->name) + " is not an option of " + m_subcommand.name;
    }
    const bool again = std::find(m_given.begin(), m_given.end(), row) != m_given.end();
    if (again && row->shown == OptionRow::Shown::IN_USAGE) {
      return std::string(row->name) + " is given twice";
    }
    m_given.push_back(row);
    std::string value;
    if (row->valueName) {
      if (i + 1 == words.size()) return std::string(row->name) + " needs a " + row->valueName;
      value = words[++i];
    }
    return row->set(m_state, value);
  }

  // The description first, then what the subcommand takes after it.
  std::string operand(const std::string& word) {
    if (takes(Takes::DEVICE) && !m_state.deviceNamed) {
      if (word.empty()) return "the DESCRIPTION is empty";
      m_state.command.device = {OPEN_BY_DESCRIPTION, word, 0};
      m_state.deviceNamed = true;
      return "";
    }
    if (!takes(Takes::TIMED_WRITES | Takes::LEVELS | Takes::PIN_CHANGES | Takes::ONE_DURATION)) {
      return "unexpected argument " + quoted(word);
    }
    m_operands.push_back(word);
    return "";
  }

  std::string finish() {
    if (takes(Takes::DEVICE) && !m_state.deviceNamed) {
      return std::string(m_subcommand.name) +
             " needs a DEVICE: a DESCRIPTION, --serial or --location";
    }
    if (takes(Takes::TIMED_WRITES)) return parseTimedWrites(m_operands, m_state.command, false);
    if (takes(Takes::PIN_CHANGES)) return parseTimedWrites(m_operands, m_state.command, true);
    if (takes(Takes::LEVELS)) return parseLevels(m_operands, m_state.command);
    if (takes(Takes::ONE_DURATION)) return parseOneDuration();
    return "";
  }

  std::string parseOneDuration() {
    const std::string name = m_subcommand.name;
    if (m_operands.size() != 1) return name + " needs one DURATION, such as 100ms";
    const std::optional<std::uint32_t> milliseconds = parseDuration(m_operands[0]);
    if (!milliseconds) return notADuration(m_operands[0]);
    m_state.command.sleepMs = *milliseconds;
    return "";
  }

  const Subcommand& m_subcommand;
  const CommandTable& m_table;
  bool m_inSession;
  ParseState m_state;
  Words m_operands;
  std::vector<const OptionRow*> m_given;
};

ParsedCommandLine usageError(std::string reason) {
  return {std::nullopt, std::move(reason)};
}

}  // namespace

std::optional<std::uint32_t> parseLocation(const std::string& word) {
  const std::string text = lowerCase(word);
  const bool hex = text.rfind("0x", 0) == 0;
  const std::optional<std::uint64_t> value =
      hex ? wholeNumber(text.substr(2), 16, 8) : wholeNumber(text, 10, 10);
  if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

std::string durationRule() {
  return "a whole number of ms or s, from " + durationText(SHORTEST_DURATION_MS) + " to " +
         durationText(LONGEST_DURATION_MS);
}

std::string notADuration(const std::string& word) {
  return quoted(word) + " is not a DURATION; write " + durationRule();
}

std::string echoable(const std::string& word) {
  std::string shown;
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    char piece[8] = {c, '\0'};
    if (byte < 0x20 || byte >= 0x7F) {
      static_cast<void>(std::snprintf(piece, sizeof piece, "\\x%02X", static_cast<unsigned>(byte)));
    }
    if (shown.size() + std::char_traits<char>::length(piece) > LONGEST_ECHO) return shown + "...";
    shown += piece;
  }
  return shown;
}

ParsedCommandLine parseSessionLine(const std::string& line, const CommandTable& table) {
  // Every word a session takes is printable ASCII and short, so a word made echoable is refused
  // just as it would have been, and its reason can be read as text.
  Words words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(echoable(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(echoable(word));
  if (words.empty()) return usageError("no command given");
  const Subcommand* command = findRow(table.sessionCommands, lowerCase(words[0]));
  if (!command) return usageError("unknown command " + quoted(words[0]));
  CliCommand parsed;
  parsed.subcommand = command;
  parsed.action = command->action;
  ArgumentReader reader(*command, table, true, parsed);
  std::string error = reader.read(Words(words.begin() + 1, words.end()));
  if (!error.empty()) return usageError(std::move(error));
  return {parsed, ""};
}

namespace {

// A value to show an option with in an example.
const char* exampleValue(const OptionRow& option) {
  const std::string value = option.valueName;
  if (value == "SERIAL") return "A1";
  if (value == "LOCATION") return "0x0213";
  return "100ms";
}

// "list --json", "read --serial A1", "wait DEVICE CBUSn=high --timeout 100ms": a command line
// that takes the option, for a user who wrote it before the command.
std::string exampleCommand(const OptionRow& option, const CommandTable& table) {
  const Subcommand* example = nullptr;
  for (const Subcommand& row : table.subcommands) {
    const bool fits = option.shown == OptionRow::Shown::AS_DEVICE ? std::string(row.name) == "read"
                                                                  : takesOption(row, option, false);
    if (fits) {
      example = &row;
      break;
    }
  }
  if (!example) return std::string("SUBCOMMAND ") + option.name;
  std::string text = example->name;
  if ((example->takes & Takes::DEVICE) && option.shown != OptionRow::Shown::AS_DEVICE) {
    text += " DEVICE";
  }
  if (example->takes & Takes::LEVELS) text += " CBUSn=high";
  text += std::string(" ") + option.name;
  if (option.valueName) text += std::string(" ") + exampleValue(option);
  return text;
}

ParsedCommandLine parseSubcommand(const Words& words, const CommandTable& table) {
  CliCommand command;
  if (words[0].rfind('-', 0) == 0) return usageError("unknown option " + quoted(words[0]));
  const Subcommand* subcommand = findRow(table.subcommands, lowerCase(words[0]));
  if (!subcommand) return usageError("unknown command " + quoted(words[0]));
  command.subcommand = subcommand;
  command.action = subcommand->action;
  ArgumentReader reader(*subcommand, table, false, command);
  std::string error = reader.read(Words(words.begin() + 1, words.end()));
  if (!error.empty()) return usageError(std::move(error));
  if (reader.help() && command.json) {
    return usageError("--help prints the help as text; it does not go with --json");
  }
  if (reader.help()) command.kind = CliCommand::Kind::HELP;
  return {command, ""};
}

ParsedCommandLine parseStandalone(const StandaloneWord& standalone, const Words& words,
                                  const CommandTable& table) {
  CliCommand command;
  command.kind = standalone.kind;
  // "help SUBCOMMAND": that subcommand's help.
  if (standalone.kind == CliCommand::Kind::HELP && words.size() == 2 &&
      lowerCase(words[0]) == "help" && words[1].rfind('-', 0) != 0) {
    command.subcommand = findRow(table.subcommands, lowerCase(words[1]));
    if (!command.subcommand) return usageError("unknown command " + quoted(words[1]));
    return {command, ""};
  }
  // Only the option the word takes may follow it, once.
  ParseState state{command};
  for (std::size_t i = 1; i < words.size(); ++i) {
    const OptionRow* option = standalone.option;
    if (!option || lowerCase(words[i]) != option->name || i > 1) {
      return usageError("unexpected argument " + quoted(words[i]));
    }
    std::string error = option->set(state, "");
    if (!error.empty()) return usageError(std::move(error));
  }
  return {command, ""};
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& words,
                                   const CommandTable& table) {
  if (words.empty()) return usageError("no command given");
  if (const StandaloneWord* standalone = findRow(table.standaloneWords, lowerCase(words[0]))) {
    return parseStandalone(*standalone, words, table);
  }
  // Options without a value may come before the subcommand too: they are read after it. The
  // words are looked at once each, so no command line makes the parser go round.
  std::size_t first = 0;
  for (; first < words.size(); ++first) {
    const OptionRow* leading = findRow(table.options, lowerCase(words[first]));
    if (!leading) break;
    if (leading->valueName) {
      return usageError(std::string(leading->name) + " goes after the command: quorrel-cli " +
                        exampleCommand(*leading, table));
    }
  }
  if (first == words.size()) {
    const OptionRow& option = *findRow(table.options, lowerCase(words.front()));
    return usageError(std::string("no command given; ") + option.name +
                      " goes with a command, such as quorrel-cli " + exampleCommand(option, table));
  }
  Words reordered(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
  reordered.insert(reordered.end(), words.begin(),
                   words.begin() + static_cast<std::ptrdiff_t>(first));
  return parseSubcommand(reordered, table);
}
