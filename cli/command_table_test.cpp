// The properties the rows promise, checked against the parser and the help that read them: what
// the help shows is what is accepted, and no row is left out of what its kind takes.
#include "cli/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cli/framework/command_line.h"
#include "cli/framework/help.h"

namespace {

using Words = std::vector<std::string>;

const CommandTable& table() {
  return commandTable();
}

std::string helpText() {
  std::string text;
  for (const std::string& line : helpLines(table())) text += line + "\n";
  return text;
}

bool takesDevice(const Subcommand& subcommand) {
  return subcommand.takesDevice;
}

// The subcommand with one option after it, and a device when it takes one; the value is one
// every option with a value could take.
Words withOption(const Subcommand& subcommand, const OptionRow& row) {
  Words words{subcommand.name};
  if (takesDevice(subcommand) && row.shown != OptionRow::Shown::AS_DEVICE) words.emplace_back("B");
  words.emplace_back(row.name);
  if (row.valueName) words.emplace_back("1");
  return words;
}

bool refusedAsNotItsOption(const std::string& reason, const OptionRow& row) {
  return reason.find("'" + std::string(row.name) + "' is not an option of") != std::string::npos;
}

// The help line of a session's command: its name indented below the session's summary.
std::string sessionHelpLine(const Subcommand& command) {
  const std::string start = "        " + std::string(command.name);
  for (const std::string& line : helpLines(table())) {
    if (line.rfind(start, 0) == 0 && (line.size() == start.size() || line[start.size()] == ' ')) {
      return line;
    }
  }
  return "";
}

// The help's line that starts so.
std::string helpLineStarting(const std::string& start) {
  for (const std::string& line : helpLines(table())) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

TEST(CommandTable, NamesEachRowOnce) {
  std::set<std::string> subcommands;
  std::set<std::string> sessionCommands;
  std::set<std::string> options;
  std::set<std::string> words;
  for (const Subcommand& row : table().subcommands) {
    EXPECT_TRUE(subcommands.insert(row.name).second) << row.name;
  }
  for (const Subcommand& row : table().sessionCommands) {
    EXPECT_TRUE(sessionCommands.insert(row.name).second) << row.name;
  }
  for (const OptionRow* row : table().options) EXPECT_TRUE(options.insert(row->name).second);
  for (const StandaloneWord& row : table().standaloneWords) {
    EXPECT_TRUE(words.insert(row.word).second) << row.word;
    EXPECT_EQ(subcommands.count(row.word), 0u) << row.word << " is a subcommand too";
  }
}

TEST(CommandTable, EverySubcommandAnswersItsHelpAndEveryCommandIsInIt) {
  const std::string help = helpText();
  for (const Subcommand& subcommand : table().subcommands) {
    SCOPED_TRACE(subcommand.name);
    const ParsedCommandLine parsed = parseCommandLine({subcommand.name, "--help"}, table());
    ASSERT_TRUE(parsed.command) << parsed.usageError;
    EXPECT_EQ(parsed.command->kind, CliCommand::Kind::HELP);
    EXPECT_NE(help.find("  " + usageOf(subcommand, table()).substr(0, 60)), std::string::npos);
  }
  for (const Subcommand& command : table().sessionCommands) {
    SCOPED_TRACE(command.name);
    EXPECT_NE(sessionHelpLine(command), "");
    EXPECT_NE(help.find(filledIn(command.summary)), std::string::npos);
  }
}

TEST(CommandTable, ASubcommandTakesTheDeviceOptionsExactlyWhenItsUsageShowsADevice) {
  for (const Subcommand& subcommand : table().subcommands) {
    const bool showsDevice = std::string(subcommand.wordsShown).find("DEVICE") == 0;
    EXPECT_EQ(showsDevice, takesDevice(subcommand)) << subcommand.name;
    for (const OptionRow* row : table().options) {
      if (row->shown != OptionRow::Shown::AS_DEVICE) continue;
      SCOPED_TRACE(std::string(subcommand.name) + " " + row->name);
      const ParsedCommandLine parsed = parseCommandLine(withOption(subcommand, *row), table());
      EXPECT_EQ(refusedAsNotItsOption(parsed.usageError, *row), !showsDevice) << parsed.usageError;
    }
  }
}

// Every option the parser takes after a subcommand is shown where the help says such options are:
// in the usage line, in DEVICE's legend, or as "SUBCOMMAND --help"; and every one the usage line
// shows, the parser takes.
TEST(CommandTable, EveryOptionASubcommandTakesIsShownAndEveryOptionShownParses) {
  const std::string help = helpText();
  for (const Subcommand& subcommand : table().subcommands) {
    const std::string usage = usageOf(subcommand, table());
    for (const OptionRow* row : table().options) {
      SCOPED_TRACE(std::string(subcommand.name) + " " + row->name);
      const ParsedCommandLine parsed = parseCommandLine(withOption(subcommand, *row), table());
      const bool taken = !refusedAsNotItsOption(parsed.usageError, *row);
      switch (row->shown) {
        case OptionRow::Shown::IN_USAGE:
        case OptionRow::Shown::IN_WORDS:
          EXPECT_EQ(usage.find("[" + std::string(row->name)) != std::string::npos, taken) << usage;
          break;
        case OptionRow::Shown::AS_DEVICE:
          EXPECT_EQ(usage.find(" DEVICE") != std::string::npos, taken) << usage;
          EXPECT_NE(helpLineStarting("DEVICE is a DESCRIPTION")
                        .find(std::string(row->name) + " " + row->valueName),
                    std::string::npos)
              << "in the legend of DEVICE";
          break;
        case OptionRow::Shown::AS_HELP:
          EXPECT_TRUE(taken);
          EXPECT_NE(help.find(std::string("quorrel-cli SUBCOMMAND ") + row->name),
                    std::string::npos);
          break;
      }
    }
  }
}

TEST(CommandTable, ASessionCommandTakesTheOptionsItsHelpLineShowsAndNoOther) {
  for (const Subcommand& command : table().sessionCommands) {
    const std::string shown = sessionHelpLine(command);
    ASSERT_NE(shown, "") << command.name;
    for (const OptionRow* row : table().options) {
      SCOPED_TRACE(std::string(command.name) + " " + row->name);
      std::string line = std::string(command.name) + " " + row->name;
      if (row->valueName) line += " 1s";
      const std::string reason = parseSessionLine(line, table()).usageError;
      EXPECT_EQ(!refusedAsNotItsOption(reason, *row),
                shown.find("[" + std::string(row->name)) != std::string::npos)
          << reason;
    }
  }
}

// An example's words as a shell gives them: split at spaces, a double-quoted DESCRIPTION one
// word, and "< FILE" (standard input) not among them.
Words exampleWords(const std::string& line) {
  Words words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (char c : line.substr(0, line.find(" < "))) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Every example a subcommand's help gives runs that subcommand: a user may copy any of them.
TEST(CommandTable, EverySubcommandsHelpHasExamplesThatRunIt) {
  for (const Subcommand& subcommand : table().subcommands) {
    SCOPED_TRACE(subcommand.name);
    const Words help = helpLines(subcommand, table());
    const auto at = std::find(help.begin(), help.end(), "examples:");
    ASSERT_NE(at, help.end());
    int examples = 0;
    for (auto line = at + 1; line != help.end() && line->rfind("  ", 0) == 0; ++line) {
      SCOPED_TRACE(*line);
      ++examples;
      Words words = exampleWords(*line);
      ASSERT_FALSE(words.empty());
      EXPECT_EQ(words.front(), "quorrel-cli");
      words.erase(words.begin());
      const ParsedCommandLine parsed = parseCommandLine(words, table());
      ASSERT_TRUE(parsed.command) << parsed.usageError;
      EXPECT_EQ(parsed.command->kind, CliCommand::Kind::RUN);
      EXPECT_EQ(parsed.command->subcommand, &subcommand);
    }
    EXPECT_GE(examples, 2);
  }
}

TEST(CommandTable, TheHelpFitsEightyColumnsAndGivesEachOptionsHelpOnce) {
  for (const Subcommand& subcommand : table().subcommands) {
    for (const std::string& line : helpLines(subcommand, table())) {
      EXPECT_LE(line.size(), 80u) << subcommand.name << ": " << line;
    }
  }
  for (const std::string& line : usageLines(table())) EXPECT_LE(line.size(), 80u) << line;
  // The help as one run of words, so that a text wrapped over two lines is found.
  std::string words;
  for (const std::string& line : helpLines(table())) {
    EXPECT_LE(line.size(), 80u) << line;
    words += " " + line.substr(line.find_first_not_of(' '));
  }
  for (const OptionRow* row : table().options) {
    const std::string text = filledIn(row->help);
    const std::size_t first = words.find(text);
    EXPECT_NE(first, std::string::npos) << row->name;
    EXPECT_EQ(words.find(text, first + 1), std::string::npos) << row->name;
  }
}

}  // namespace
