#include "cli/framework/help.h"

#include <algorithm>

#include "cli/framework/exit_status.h"
#include "cli/framework/word_rules.h"
#include "device/duration.h"
#include "pins/pin_names.h"

namespace {

using Shown = OptionRow::Shown;

constexpr std::size_t COLUMNS = 80;
// What a summary line is indented by, below its invocation.
constexpr const char* SUMMARY_INDENT = "      ";
// What the rest of a usage line too long for one line is indented by, beyond the line's own.
constexpr std::size_t CONTINUATION_INDENT = 6;
// The column, counted from 0, where an option's help starts; an option whose words reach it gets a
// single space instead.
constexpr std::size_t OPTION_COLUMN = 23;

// The last space within the columns that is not inside [ ]; npos when there is none.
std::size_t breakAt(const std::string& line) {
  // The scan starts past the indent, so the indent itself is never a break. It includes index 80,
  // because a space there leaves exactly 80 characters before it.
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
void addWrapped(std::vector<std::string>& lines, std::string line,
                std::size_t continuation = CONTINUATION_INDENT) {
  // Taken once from the unbroken line, so the pieces after the first line up: an indent of 2 and a
  // continuation of 6 put them at column 8.
  const std::string indent(line.find_first_not_of(' ') + continuation, ' ');
  while (line.size() > COLUMNS) {
    const std::size_t space = breakAt(line);
    // A line with no usable space, such as one long bracketed group, goes out whole; without this
    // exit the loop would not end.
    if (space == std::string::npos) break;
    lines.push_back(line.substr(0, space));
    // The space at the break goes too, so the next piece starts right at its indent.
    line.erase(0, space + 1);
    line.insert(0, indent);
  }
  lines.push_back(line);
}

// Lines of a row's text, each indented as given.
void addLines(std::vector<std::string>& lines, const char* text, const char* indent) {
  const std::string all = filledIn(text);
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = std::min(all.find('\n', at), all.size());
    lines.push_back(indent + all.substr(at, end - at));
    at = end + 1;
  }
}

void addSummary(std::vector<std::string>& lines, const char* text) {
  addLines(lines, text, SUMMARY_INDENT);
}

// A null valueName marks an option without a value, shown by its name alone.
std::string optionWords(const OptionRow& row) {
  return row.valueName ? std::string(row.name) + " " + row.valueName : row.name;
}

// "wait": the subcommands that take the option.
std::string takers(const OptionRow& row, const CommandTable& table) {
  std::string names;
  for (const Subcommand& subcommand : table.subcommands) {
    if (!takesOption(subcommand, row, false)) continue;
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

// "  quorrel-cli --help (also -h, /h, /?, -?, help)": each word that stands alone and those
// beside it, each followed by its summary when `summaries`.
void addStandaloneInvocations(std::vector<std::string>& lines, const CommandTable& table,
                              bool summaries = false) {
  const Rows<StandaloneWord> words = table.standaloneWords;
  for (const StandaloneWord& first : words) {
    if (!first.summary) continue;
    std::string invocation = std::string("  quorrel-cli ") + first.word;
    if (first.option) invocation += " [" + optionWords(*first.option) + "]";
    std::string others;
    for (const StandaloneWord& word : words) {
      if (word.kind != first.kind || word.summary) continue;
      others += others.empty() ? " (also " : ", ";
      others += word.word;
    }
    if (!others.empty()) invocation += others + ")";
    lines.push_back(invocation);
    if (summaries) addSummary(lines, first.summary);
  }
}

// Every option, or only those of `only`, each with its help.
void addOptions(std::vector<std::string>& lines, const CommandTable& table,
                const Subcommand* only = nullptr) {
  lines.emplace_back("options:");
  for (const OptionRow* row : table.options) {
    // The whole help gives these a usage line of their own.
    if (row->shown == Shown::AS_HELP) continue;
    if (only && !takesOption(*only, *row, false)) continue;
    std::string line = "  " + optionWords(*row);
    line.append(line.size() < OPTION_COLUMN ? OPTION_COLUMN - line.size() : 1, ' ');
    // The subcommands are named only in the whole help; in one subcommand's help they would say
    // nothing new.
    if (row->inUsage() && !only) line += takers(*row, table) + ": ";
    // What goes on below a help too long for its line stands in the help's column.
    addWrapped(lines, line + filledIn(row->help), OPTION_COLUMN - 2);
  }
}

std::string deviceLegend(const CommandTable& table) {
  std::string legend = "DEVICE is a DESCRIPTION";
  std::vector<const OptionRow*> ways;
  for (const OptionRow* row : table.options) {
    if (row->shown == Shown::AS_DEVICE) ways.push_back(row);
  }
  for (std::size_t i = 0; i < ways.size(); ++i) {
    legend += i + 1 == ways.size() ? " or " : ", ";
    legend += optionWords(*ways[i]);
  }
  return legend;
}

// "wait CBUSn=high|low ... [--timeout DURATION] [--every DURATION]": the name, the words, then
// each option it takes that the usage shows.
std::string wordsOf(const Subcommand& subcommand, const CommandTable& table, bool inSession) {
  std::string usage = subcommand.name;
  // wordsShown is read without a null check: a subcommand without words must have an empty string
  // here.
  if (*subcommand.wordsShown) usage += std::string(" ") + subcommand.wordsShown;
  for (const OptionRow* row : table.options) {
    if (row->shown == Shown::IN_USAGE && takesOption(subcommand, *row, inSession)) {
      usage += " [" + optionWords(*row) + "]";
    }
  }
  return usage;
}

// What indents a session command below the session's summary, and its own summary below it.
constexpr const char* SESSION_COMMAND_INDENT = "        ";
constexpr const char* SESSION_SUMMARY_INDENT = "            ";

void addSessionCommands(std::vector<std::string>& lines, const CommandTable& table) {
  for (const Subcommand& command : table.sessionCommands) {
    addWrapped(lines, SESSION_COMMAND_INDENT + wordsOf(command, table, true));
    // Not split as addSummary does, so a session command's summary has to be a single line that
    // fits beside this indent.
    lines.push_back(SESSION_SUMMARY_INDENT + filledIn(command.summary));
  }
}

// "exit status: 0 done; 1 ...": each row's status and meaning.
template <class StatusRows>
void addExitStatuses(std::vector<std::string>& lines, const StatusRows& rows) {
  std::string text = "exit status:";
  const char* separator = " ";
  for (const ExitStatusRow& row : rows) {
    text += separator + std::to_string(row.status) + " " + row.meaning;
    separator = "; ";
  }
  addWrapped(lines, text, 0);
}

// "CBUSn is a pin, CBUS0, CBUS1, CBUS2 or CBUS3 (on an FT232H ACBUS5, ...)": every name a pin
// word takes, of every chip.
std::string pinLegend() {
  const auto names = [](PinFamily family) {
    std::string list;
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      list += (n == 0 ? "" : n + 1 == CBUS_PIN_COUNT ? " or " : ", ");
      list += pinName(family, n);
    }
    return list;
  };
  return "CBUSn is a pin, " + names(PinFamily::CBUS) + " (on an FT232H " + names(PinFamily::ACBUS) +
         ")";
}

// The words that stand for others: DEVICE, a pin and DURATION, those the lines use, the last
// ending the sentence.
void addLegends(std::vector<std::string>& lines, bool device, const CommandTable& table) {
  const auto used = [&](const char* word) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(word) != std::string::npos;
    });
  };
  std::vector<std::string> legends;
  if (device) legends.push_back(deviceLegend(table));
  if (used("CBUSn")) legends.push_back(pinLegend());
  if (used("DURATION")) legends.push_back("DURATION is " + durationRule() + " (100ms, 2s)");
  for (std::size_t i = 0; i < legends.size(); ++i) {
    addWrapped(lines, legends[i] + (i + 1 == legends.size() ? "." : ";"), 0);
  }
}

}  // namespace

std::string filledIn(const char* text) {
  std::string filled = text;
  const std::string every = durationText(DEFAULT_EVERY_MS);
  // The search goes on behind the text just put in, so that text is not searched again and several
  // placeholders in one row are all filled.
  for (std::size_t at = filled.find(EVERY_DEFAULT); at != std::string::npos;
       at = filled.find(EVERY_DEFAULT, at + every.size())) {
    filled.replace(at, std::char_traits<char>::length(EVERY_DEFAULT), every);
  }
  return filled;
}

std::string usageOf(const Subcommand& subcommand, const CommandTable& table) {
  return std::string("quorrel-cli ") + wordsOf(subcommand, table, false);
}

namespace {

void addUsage(std::vector<std::string>& lines, const Subcommand& subcommand,
              const CommandTable& table) {
  addWrapped(lines, "  " + usageOf(subcommand, table));
  addSummary(lines, subcommand.summary);
  // The commands a session reads stand below the subcommand that reads them, in the whole help and
  // in its own.
  if (subcommand.inSession == Subcommand::InSession::READS_COMMANDS) {
    addSessionCommands(lines, table);
  }
}

}  // namespace

std::vector<std::string> helpLines(const Subcommand& subcommand, const CommandTable& table) {
  std::vector<std::string> lines{"usage:"};
  addUsage(lines, subcommand, table);
  if (subcommand.details) addSummary(lines, subcommand.details);
  addOptions(lines, table, &subcommand);
  addLegends(lines, subcommand.takesDevice, table);
  if (subcommand.examples) {
    lines.emplace_back("examples:");
    addLines(lines, subcommand.examples, "  ");
  }
  addExitStatuses(lines, subcommand.statuses);
  return lines;
}

std::vector<std::string> helpLines(const CommandTable& table) {
  std::vector<std::string> lines{"usage:"};
  for (const Subcommand& subcommand : table.subcommands) addUsage(lines, subcommand, table);
  for (const OptionRow* row : table.options) {
    if (row->shown != Shown::AS_HELP) continue;
    lines.push_back(std::string("  quorrel-cli SUBCOMMAND ") + row->name);
    addSummary(lines, row->help);
  }
  addStandaloneInvocations(lines, table, true);
  addOptions(lines, table);
  addLegends(lines, true, table);
  lines.emplace_back("-- ends the options: a DESCRIPTION that starts with - goes after it, as in");
  lines.emplace_back("quorrel-cli read -- -rig.");
  addExitStatuses(lines, EXIT_STATUSES);
  return lines;
}

std::vector<std::string> usageLines(const CommandTable& table) {
  std::vector<std::string> lines{"usage:"};
  for (const Subcommand& subcommand : table.subcommands) {
    addWrapped(lines, "  " + usageOf(subcommand, table));
  }
  lines.emplace_back("  quorrel-cli SUBCOMMAND --help");
  addStandaloneInvocations(lines, table);
  return lines;
}
