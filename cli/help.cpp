#include "cli/help.h"

#include <algorithm>

#include "cli/session.h"
#include "cli/subcommands.h"

namespace {

using Shown = OptionRow::Shown;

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
  for (const Subcommand& subcommand : subcommandRows()) {
    if (!(row.takenBy & subcommand.id)) continue;
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

void addStandaloneWords(std::vector<std::string>& lines) {
  const Rows<StandaloneWord> words = standaloneWords();
  for (const StandaloneWord& first : words) {
    if (!first.summary) continue;
    std::string invocation = std::string("  quorrel-cli ") + first.word;
    std::string others;
    for (const StandaloneWord& word : words) {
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
  for (const OptionRow& row : optionRows()) {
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
  for (const OptionRow& row : optionRows()) {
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
  for (const OptionRow& row : optionRows()) {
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
  for (const Subcommand& command : sessionCommandRows()) {
    addWrapped(lines, SESSION_COMMAND_INDENT + wordsOf(command));
    lines.push_back(SESSION_SUMMARY_INDENT + std::string(command.summary));
  }
}

}  // namespace

std::string usageOf(const Subcommand& subcommand) {
  return std::string("quorrel-cli ") + wordsOf(subcommand);
}

std::vector<std::string> helpLines() {
  std::vector<std::string> lines{"usage:"};
  for (const Subcommand& subcommand : subcommandRows()) {
    addWrapped(lines, "  " + usageOf(subcommand));
    addSummary(lines, subcommand.summary);
    if (subcommand.action->run == &runSession) addSessionCommands(lines);
  }
  for (const OptionRow& row : optionRows()) {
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
