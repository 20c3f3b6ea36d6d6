#include "cli/framework/command_line.h"

#include <algorithm>
#include <cstdio>

#include "device/duration.h"
#include "device/word_text.h"

namespace {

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

const OptionRow* findRow(RowPointers<OptionRow> rows, const std::string& name) {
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
      // After "--" every word is a plain one: a description may start with "-".
      if (words[i] == "--" && !m_inSession && !m_plainOnly) {
        m_plainOnly = true;
        continue;
      }
      if (m_plainOnly) {
        std::string error = operand(words[i]);
        if (!error.empty()) return error;
        continue;
      }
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
    if (again && row->inUsage()) {
      return std::string(row->name) + " is given twice";
    }
    m_given.push_back(row);
    std::string value;
    if (row->valueName) {
      if (i + 1 == words.size()) return std::string(row->name) + " needs a " + row->valueName;
      value = words[++i];
    }
    if (row->set) return row->set(m_state, value);
    // An option of the command's own, for it to read: its value checked here, once.
    if (row->valueName && std::string(row->valueName) == "DURATION" && !parseDuration(value)) {
      return notADuration(value);
    }
    m_state.command.options.add(row->name, value);
    return "";
  }

  // The description first, then what the subcommand takes after it.
  std::string operand(const std::string& word) {
    if (m_subcommand.takesDevice && !m_state.deviceNamed) {
      if (word.empty()) return "the DESCRIPTION is empty";
      m_state.command.device = {OPEN_BY_DESCRIPTION, word, 0};
      m_state.deviceNamed = true;
      return "";
    }
    if (!m_subcommand.words) return "unexpected argument " + quoted(word);
    m_operands.push_back(word);
    return "";
  }

  std::string finish() {
    if (m_subcommand.takesDevice && !m_state.deviceNamed) {
      return std::string(m_subcommand.name) +
             " needs a DEVICE: a DESCRIPTION, --serial or --location";
    }
    if (!m_subcommand.words) return "";
    return m_subcommand.words(m_subcommand, m_operands, m_state.command.options,
                              m_state.command.operands);
  }

  const Subcommand& m_subcommand;
  const CommandTable& m_table;
  bool m_inSession;
  ParseState m_state;
  Words m_operands;
  std::vector<const OptionRow*> m_given;
  bool m_plainOnly = false;  // "--" was given
};

ParsedCommandLine usageError(std::string reason) {
  return {std::nullopt, std::move(reason)};
}

}  // namespace

std::string echoable(const std::string& word) {
  std::string shown;
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    char piece[8] = {c, '\0'};
    // A backslash is escaped too, so that no text looks like an escaped byte.
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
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
// that takes the option, for a user who wrote it before the command, with the value the user
// gave when there is one.
std::string exampleCommand(const OptionRow& option, const CommandTable& table,
                           const std::string* given = nullptr) {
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
  if (option.shown != OptionRow::Shown::AS_DEVICE && *example->wordsShown) {
    text += std::string(" ") + example->wordsShown;
  }
  text += std::string(" ") + option.name;
  if (option.valueName) text += " " + (given ? *given : std::string(exampleValue(option)));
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
  // "help SUBCOMMAND" (or --help SUBCOMMAND): that subcommand's help; "help help", the help.
  if (standalone.kind == CliCommand::Kind::HELP && words.size() >= 2 &&
      words[1].rfind('-', 0) != 0) {
    if (words.size() > 2) return usageError("unexpected argument " + quoted(words[2]));
    if (lowerCase(words[1]) == "help") return {command, ""};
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
      const std::string* given = first + 1 < words.size() ? &words[first + 1] : nullptr;
      return usageError(std::string(leading->name) + " goes after the command: quorrel-cli " +
                        exampleCommand(*leading, table, given));
    }
  }
  if (first == words.size()) {
    const OptionRow& option = *findRow(table.options, lowerCase(words.front()));
    return usageError(std::string("no command given; ") + option.name +
                      " goes with a command, such as quorrel-cli " + exampleCommand(option, table));
  }
  // Right after the subcommand's name, so that none falls after a "--".
  Words reordered{words[first]};
  reordered.insert(reordered.end(), words.begin(),
                   words.begin() + static_cast<std::ptrdiff_t>(first));
  reordered.insert(reordered.end(), words.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                   words.end());
  return parseSubcommand(reordered, table);
}
