/*
 * Checks parseCommandLine against the program's own command table from both sides: words that must
 * become a command and words that must be refused with an exact reason. A parsed command is
 * flattened by summary() into one line of text, so a table row can state the device, pin masks,
 * waits and options it expects as a plain string. The last test needs no written answers: it
 * generates word sequences, parses each, and compares the result with that of the same words
 * reordered by inOrder(), using everything() as the yardstick. The tests share no state, so they
 * can run in any order.
 */
#include "cli/framework/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/framework/word_readers.h"
#include "pins/bit_mode_byte.h"
#include "tests/cli_cases/cli_cases.h"

namespace {

// Uses the real table rather than a small one made for testing, so a renamed row, a dropped option
// or a reworded refusal makes a case below fail.
ParsedCommandLine parse(const Words& words) {
  return parseCommandLine(words, commandTable());
}

// A parsed command in one line: the subcommand, the device, then what it asks of the pins:
// "set description=B 0x22 +100ms 0x33", "wait serial=A CBUS2=high timeout=5000 every=10".
std::string summary(const CliCommand& command) {
  // Needs a command whose subcommand is set, since the pointer is followed without a check;
  // everything() tests it before calling here.
  std::string text = command.subcommand->name;
  const NamedDevice& device = command.device;
  // Without this test a subcommand that takes no DEVICE would still print one, and the expected
  // text for list could not be plain "list".
  if (command.subcommand->takesDevice) {
    // The longest location, 0xFFFFFFFF, takes 10 characters and its terminating null makes 11, so
    // 16 is enough.
    char location[16];
    static_cast<void>(
        std::snprintf(location, sizeof location, "0x%X", static_cast<unsigned>(device.location)));
    text += device.by == OPEN_BY_LOCATION        ? std::string(" location=") + location
            : device.by == OPEN_BY_SERIAL_NUMBER ? " serial=" + device.text
                                                 : " description=" + device.text;
  }
  // One round for each group of pin settings, in the order they were given. A group's mask holds
  // what that group names and nothing carried over: in "CBUS0=low CBUS1=low 20MS CBUS1=high" the
  // first is 0x30 and the second 0x22, with CBUS0 gone from it.
  for (const TimedWrite& write : operandsOf<std::vector<TimedWrite>>(command)) {
    char mask[8];
    // As the expected rows show, the high four bits mark the pins that are driven and the low four
    // those driven high, CBUS0 lowest in both. CBUS1=high with CBUS3=low is 0xA0 for the two
    // driven pins plus 0x02 for the high one, so 0xA2. A pin set to in, or not named, leaves both
    // its bits at 0.
    static_cast<void>(std::snprintf(mask, sizeof mask, "0x%02X", encodePinMask(write.settings)));
    // The first group follows no wait and has 0 here, so it prints a bare mask; a wait typed as
    // 0ms is refused by the parser, so 0 cannot also mean a wait that was given.
    if (write.afterMs) text += " +" + std::to_string(write.afterMs) + "ms";
    text += std::string(" ") + mask;
  }
  const auto& condition = operandsOf<PinCondition>(command);
  // Runs for commands without a condition too, and then has to find no pin named. Pins come out in
  // number order, whatever order they were typed in.
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (!condition.named[n]) continue;
    text += " CBUS" + std::to_string(n) + (condition.levels.high[n] ? "=high" : "=low");
  }
  // The period is printed even when --every was not given, so this has to be limited to commands
  // that hold a condition; otherwise list would end in " every=10".
  if (command.operands.find<PinCondition>()) {
    // An absent timeout prints nothing, which keeps "no timeout" distinct from a number. An absent
    // period shows the default instead, so the rows expecting every=10 also pin down
    // DEFAULT_EVERY_MS.
    const std::optional<std::uint32_t> timeout = command.options.duration("--timeout");
    if (timeout) text += " timeout=" + std::to_string(*timeout);
    text +=
        " every=" + std::to_string(command.options.duration("--every").value_or(DEFAULT_EVERY_MS));
  }
  if (command.options.has("--long")) text += " long";
  // Compares pointers: an option may swap the row's own action for another one, and any action but
  // the row's own is shown as drive-pins. A second option that swaps actions would need its own
  // text here.
  if (command.action != command.subcommand->action) text += " drive-pins";
  return text;
}

// Covers accepted lines, including the edges of what is accepted: the largest 32-bit location in
// hex and in decimal, the longest wait (3600S, which is 3600000ms), letters in either case, and
// descriptions that look like a pin setting or a duration. The first plain word names the device,
// so "read 100ms" asks for a board called 100ms.
TEST(CommandLine, GivesTheCommandTheDeviceAndWhatItAsksOfThePins) {
  const struct {
    // The location rows write one number in two ways: 0x0213 is 2*256 + 1*16 + 3 = 531, and both
    // must come out as 0x213.
    Words words;
    const char* command;
  } cases[] = {
      {{"list"}, "list"},
      {{"LIST"}, "list"},
      {{"list", "--long"}, "list long"},
      {{"read", "Relay board"}, "read description=Relay board"},
      {{"set", "Relay board"}, "set description=Relay board 0x00"},
      {{"set", "B", "CBUS1=high"}, "set description=B 0x22"},
      {{"set", "B", "cbus1=HIGH", "Cbus3=Low"}, "set description=B 0xA2"},
      {{"set", "B", "CBUS0=high", "CBUS1=high", "CBUS2=high", "CBUS3=high"},
       "set description=B 0xFF"},
      {{"set", "B", "CBUS0=low", "CBUS1=low", "CBUS2=low", "CBUS3=low"}, "set description=B 0xF0"},
      {{"set", "B", "CBUS0=in", "CBUS2=high"}, "set description=B 0x44"},
      {{"set", "  spaced  ", "CBUS3=in"}, "set description=  spaced   0x00"},
      {{"read", "Caf\xE9 board"}, "read description=Caf\xE9 board"},
      {{"read", "CBUS1=high"}, "read description=CBUS1=high"},
      {{"read", "100ms"}, "read description=100ms"},
      {{"check", "B"}, "check description=B"},
      {{"check", "B", "--drive-pins"}, "check description=B drive-pins"},
      {{"check", "--drive-pins", "B"}, "check description=B drive-pins"},
      {{"check", "--serial", "A1", "--DRIVE-PINS"}, "check serial=A1 drive-pins"},
      // A device named by serial number or location, before or after its pins.
      {{"read", "--serial", "A10K1234"}, "read serial=A10K1234"},
      {{"read", "--serial", "--long"}, "read serial=--long"},
      // After "--" every word is a plain one, a second "--" too: a board may be named so.
      {{"read", "--", "-rig"}, "read description=-rig"},
      {{"read", "--", "--"}, "read description=--"},
      {{"set", "--", "--", "CBUS0=low"}, "set description=-- 0x10"},
      {{"read", "--location", "0x0213"}, "read location=0x213"},
      {{"read", "--Location", "531"}, "read location=0x213"},
      {{"read", "--location", "0xFFFFFFFF"}, "read location=0xFFFFFFFF"},
      {{"read", "--location", "4294967295"}, "read location=0xFFFFFFFF"},
      {{"read", "--location", "0"}, "read location=0x0"},
      {{"set", "--serial", "A1", "CBUS0=low"}, "set serial=A1 0x10"},
      // Timed sequences: a DURATION between two groups, the first of which may be empty.
      {{"set", "--serial", "A1", "CBUS0=low", "100ms", "CBUS0=high"},
       "set serial=A1 0x10 +100ms 0x11"},
      {{"set", "B", "CBUS0=low", "CBUS1=low", "20MS", "CBUS1=high", "2s", "CBUS0=in"},
       "set description=B 0x30 +20ms 0x22 +2000ms 0x00"},
      {{"set", "B", "CBUS0=low", "3600S", "CBUS0=low"}, "set description=B 0x10 +3600000ms 0x10"},
      {{"set", "B", "CBUS0=low", "1s", "cbus0=high"}, "set description=B 0x10 +1000ms 0x11"},
      // wait: the pins and levels, its timeout and its period.
      {{"wait", "B", "CBUS2=high"}, "wait description=B CBUS2=high every=10"},
      {{"wait", "--location", "0x10", "cbus0=LOW", "CBUS3=high", "--timeout", "5s", "--every",
        "1ms"},
       "wait location=0x10 CBUS0=low CBUS3=high timeout=5000 every=1"},
      {{"wait", "--every", "250ms", "B", "CBUS1=low"}, "wait description=B CBUS1=low every=250"},
  };
  for (const auto& c : cases) {
    // Adds the words of the current case to a failure message, which otherwise would give the line
    // in the loop and not the row at fault.
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    // An ASSERT, because the next lines dereference the command. It ends the whole test, so rows
    // after a refused one are not tried until that one is mended.
    ASSERT_TRUE(parsed.command) << parsed.usageError;
    EXPECT_EQ(parsed.command->kind, CliCommand::Kind::RUN);
    EXPECT_EQ(summary(*parsed.command), c.command);
  }
}

// Help is asked for in several spellings, alone, after a subcommand or with a subcommand after it.
// "set --help" has no device and is still accepted: asking for help lifts the need for one.
TEST(CommandLine, KnowsTheHelpByEveryNameAWindowsUserTriesAndTheVersion) {
  const struct {
    Words words;
    CliCommand::Kind kind;
  } cases[] = {
      {{"--help"}, CliCommand::Kind::HELP},
      {{"-h"}, CliCommand::Kind::HELP},
      {{"/?"}, CliCommand::Kind::HELP},
      {{"/h"}, CliCommand::Kind::HELP},
      {{"/H"}, CliCommand::Kind::HELP},
      {{"help"}, CliCommand::Kind::HELP},
      {{"HELP"}, CliCommand::Kind::HELP},
      {{"set", "--help"}, CliCommand::Kind::HELP},
      {{"wait", "B", "CBUS2=high", "--Help"}, CliCommand::Kind::HELP},
      {{"list", "--help"}, CliCommand::Kind::HELP},
      {{"read", "/?"}, CliCommand::Kind::HELP},
      {{"read", "-h"}, CliCommand::Kind::HELP},
      {{"toggle", "/h"}, CliCommand::Kind::HELP},
      {{"check", "-H"}, CliCommand::Kind::HELP},
      {{"session", "/?"}, CliCommand::Kind::HELP},
      {{"list", "-h"}, CliCommand::Kind::HELP},
      {{"help", "set"}, CliCommand::Kind::HELP},
      {{"HELP", "Session"}, CliCommand::Kind::HELP},
      {{"--version"}, CliCommand::Kind::VERSION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    ASSERT_TRUE(parsed.command) << parsed.usageError;
    // Compares the kind alone, so these rows do not show which subcommand the help is about.
    EXPECT_EQ(parsed.command->kind, c.kind);
  }
  // The word after --serial is taken as its value before it can be looked up as an option.
  // Otherwise a board whose serial number looks like an option could not be named.
  const ParsedCommandLine serial = parse({"read", "--serial", "--help"});
  ASSERT_TRUE(serial.command);
  EXPECT_EQ(serial.command->kind, CliCommand::Kind::RUN) << "a value is never an option";
  EXPECT_EQ(serial.command->device.text, "--help");
}

TEST(CommandLine, SaysInOneLineWhyAnUnusableCommandLineIsRefused) {
  // Shared endings of the refusals. A row puts the subcommand's name in front of this one and the
  // quoted word in front of the next, so a change of wording is made in one place.
  const std::string noDevice = " needs a DEVICE: a DESCRIPTION, --serial or --location";
  const std::string notADuration =
      " is not a DURATION; write a whole number of ms or s, from 1ms to 3600s";
  const std::string twice = "the device is named twice; name it once";
  const struct {
    Words words;
    // A std::string and not a const char*, because many rows build their text by joining and the
    // result needs an owner that lives as long as the table.
    std::string reason;
  } cases[] = {
      {{}, "no command given"},
      {{"blink", "B"}, "unknown command 'blink'"},
      {{"-v"}, "unknown option '-v'"},
      {{"--verbose", "list"}, "unknown option '--verbose'"},
      {{"--help", "blink"}, "unknown command 'blink'"},
      {{"--version", "x"}, "unexpected argument 'x'"},
      {{"list", "B"}, "unexpected argument 'B'"},
      {{"read"}, "read" + noDevice},
      {{"set"}, "set" + noDevice},
      {{"set", ""}, "the DESCRIPTION is empty"},
      {{"read", ""}, "the DESCRIPTION is empty"},
      {{"read", "B", "CBUS1=high"}, "'CBUS1=high': read names pins only, such as CBUS2"},
      {{"read", "B", "CBUS1", "cbus1"}, "CBUS1 is named twice"},
      {{"set", "B", "CBUS4=high"}, "'CBUS4=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS=low"}, "'CBUS=low': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS01=low"}, "'CBUS01=low': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS1=on"}, "'CBUS1=on': the state must be high, low or in"},
      {{"set", "B", "CBUS1="}, "'CBUS1=': the state must be high, low or in"},
      {{"set", "B", "CBUS1=high", "cbus1=low"}, "CBUS1 is named twice"},
      {{"set", "B", "high"},
       "'high' is not a pin setting or a DURATION; write CBUSn=high, CBUSn=low, CBUSn=in or a "
       "wait such as 100ms"},
      {{"set", "B", "--force"}, "unknown option '--force'"},
      {{"check", "--drive-pins"}, "check" + noDevice},
      {{"-x"}, "unknown option '-x'"},
      {{"help", "blink"}, "unknown command 'blink'"},
      {{"help", "set", "read"}, "unexpected argument 'read'"},
      {{"check", "B", "--drive-pins", "C"}, "unexpected argument 'C'"},
      // Durations.
      {{"set", "B", "CBUS0=low", "5min", "CBUS0=high"}, "'5min'" + notADuration},
      {{"set", "B", "CBUS0=low", "0ms", "CBUS0=high"}, "'0ms'" + notADuration},
      {{"set", "B", "CBUS0=low", "3601s", "CBUS0=high"}, "'3601s'" + notADuration},
      {{"set", "B", "CBUS0=low", "3600001ms", "CBUS0=high"}, "'3600001ms'" + notADuration},
      {{"set", "B", "CBUS0=low", "1.5s", "CBUS0=high"}, "'1.5s'" + notADuration},
      {{"set", "B", "CBUS0=low", "100", "CBUS0=high"}, "'100'" + notADuration},
      {{"set", "B", "CBUS0=low", "99999999999s", "CBUS0=high"}, "'99999999999s'" + notADuration},
      {{"set", "B", "CBUS0=low", "100ms"},
       "nothing follows the wait '100ms'; a DURATION stands between two groups of pin settings"},
      {{"set", "B", "CBUS0=low", "100ms", "50ms", "CBUS0=high"},
       "two waits in a row, '100ms' and '50ms'; a DURATION stands between two groups of pin "
       "settings"},
      {{"set", "B", "CBUS0=low", "10ms", "CBUS0=high", "CBUS0=low"}, "CBUS0 is named twice"},
      {{"set", "B", "1ms", "CBUS3=low"},
       "the wait '1ms' comes before any pin setting; a sequence starts with pin settings"},
      {{"set", "B", "100ms"},
       "the wait '100ms' comes before any pin setting; a sequence starts with pin settings"},
      // Naming the device.
      {{"read", "--serial"}, "--serial needs a SERIAL"},
      {{"read", "--location"}, "--location needs a LOCATION"},
      {{"read", "--serial", ""}, "the SERIAL number is empty"},
      {{"read", "--location", "0x100000000"},
       "'0x100000000' is not a LOCATION; write a 32-bit number, decimal or 0x hex"},
      {{"read", "--location", "4294967296"},
       "'4294967296' is not a LOCATION; write a 32-bit number, decimal or 0x hex"},
      {{"read", "--location", "0x"},
       "'0x' is not a LOCATION; write a 32-bit number, decimal or 0x hex"},
      {{"read", "--location", "-1"},
       "'-1' is not a LOCATION; write a 32-bit number, decimal or 0x hex"},
      {{"read", "--location", "port2"},
       "'port2' is not a LOCATION; write a 32-bit number, decimal or 0x hex"},
      {{"read", "B", "--serial", "A1"}, twice},
      {{"read", "--serial", "A1", "--location", "1"}, twice},
      {{"read", "--serial", "A1", "--serial", "A2"}, twice},
      {{"list", "--serial", "A1"}, "'--serial' is not an option of list"},
      // Options in the wrong place or given twice.
      {{"set", "B", "--timeout", "5s"}, "'--timeout' is not an option of set"},
      {{"read", "B", "--every", "5ms"}, "'--every' is not an option of read"},
      {{"read", "B", "--long"}, "'--long' is not an option of read"},
      {{"set", "B", "--drive-pins"}, "'--drive-pins' is not an option of set"},
      {{"wait", "B", "CBUS0=low", "--timeout", "1s", "--timeout", "2s"},
       "--timeout is given twice"},
      {{"wait", "B", "CBUS0=low", "--every", "1ms", "--every", "2ms"}, "--every is given twice"},
      {{"list", "--long", "--LONG"}, "--long is given twice"},
      {{"wait", "B", "CBUS0=low", "--timeout"}, "--timeout needs a DURATION"},
      {{"wait", "B", "CBUS0=low", "--every", "0ms"}, "'0ms'" + notADuration},
      {{"wait", "B", "CBUS0=low", "--timeout", "1h"}, "'1h'" + notADuration},
      // 2^64 + 100: a number of milliseconds that would wrap round to 100ms.
      {{"wait", "B", "CBUS0=low", "--every", "18446744073709551716ms"},
       "'18446744073709551716ms'" + notADuration},
      {{"set", "B", "CBUS0=low", "18446744073709551716ms", "CBUS0=high"},
       "'18446744073709551716ms'" + notADuration},
      // What wait waits for.
      {{"wait", "B"}, "wait needs a pin and the level to wait for, such as CBUS2=high"},
      {{"wait", "B", "--timeout", "1s"},
       "wait needs a pin and the level to wait for, such as CBUS2=high"},
      {{"wait", "B", "CBUS2=in"}, "'CBUS2=in': wait waits for high or low"},
      {{"wait", "B", "CBUS2=on"}, "'CBUS2=on': the level must be high or low"},
      {{"wait", "B", "100ms"}, "'100ms' is not a pin level; write CBUSn=high or CBUSn=low"},
      {{"wait", "B", "CBUS2=high", "CBUS2=low"}, "CBUS2 is named twice"},
      // What watch ends at.
      {{"watch", "B", "CBUS2=high"},
       "'CBUS2=high': the levels to end at go after --until, as in --until CBUS2=high"},
      {{"watch", "B", "--until"}, "--until needs the levels to end at, such as --until CBUS2=high"},
      {{"watch", "B", "--until", "CBUS2=in"}, "'CBUS2=in': wait waits for high or low"},
      {{"watch", "B", "--for", "0ms"}, "'0ms'" + notADuration},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ParsedCommandLine parsed = parse(c.words);
    // Nothing is dereferenced after this, so an EXPECT will do, and one wrong row does not hide
    // the others.
    EXPECT_FALSE(parsed.command);
    EXPECT_EQ(parsed.usageError, c.reason);
    // Checks the reason as a whole console line with the program's name in front; an empty answer
    // means no fault was found. A reason with the right words can still fail here.
    EXPECT_EQ(consoleLineFault("quorrel-cli: " + parsed.usageError), "");
  }
}

// A command as the parser made it, in full: its kind, its subcommand's summary, its JSON.
std::string everything(const CliCommand& command) {
  // Help comes first because its subcommand may be null, as for a bare --help. The rest of a help
  // command is left out, so two of them count as equal when they concern the same subcommand.
  if (command.kind == CliCommand::Kind::HELP) {
    return std::string("help ") + (command.subcommand ? command.subcommand->name : "-");
  }
  const std::string kind = command.kind == CliCommand::Kind::RUN ? "run " : "version ";
  // The JSON flag is added here because summary() does not show it; without it, a reordering that
  // lost the flag would go unnoticed.
  return kind + (command.subcommand ? summary(command) : std::string("-")) +
         (command.json ? " json" : "");
}

// The words with the options before the subcommand moved after its name: the order the
// parser reads them in, which must give the same command.
Words inOrder(const Words& words) {
  const CommandTable& table = commandTable();
  // An exact comparison, case included, is enough: the generated words are copied from the same
  // rows and so are spelled alike.
  const auto isSubcommand = [&](const std::string& word) {
    return std::any_of(table.subcommands.begin(), table.subcommands.end(),
                       [&](const Subcommand& row) { return word == row.name; });
  };
  // Copied into strings so that std::find compares the text of the names and not their addresses.
  Words options;
  for (const OptionRow* row : table.options) options.emplace_back(row->name);
  const auto isOption = [&](const std::string& word) {
    return std::find(options.begin(), options.end(), word) != options.end();
  };
  const auto first = std::find_if(words.begin(), words.end(), isSubcommand);
  // Leaves the words alone when the subcommand is already first, when there is none, or when
  // something other than an option stands before it: "B list" stays as it is. The test for the end
  // also protects the dereference of first below.
  if (first == words.begin() || first == words.end() ||
      !std::all_of(words.begin(), first, isOption)) {
    return words;
  }
  // The name, then the options that stood before it in their own order, then the rest: "--long
  // list" becomes "list --long".
  Words ordered{*first};
  ordered.insert(ordered.end(), words.begin(), first);
  ordered.insert(ordered.end(), first + 1, words.end());
  return ordered;
}

// Every word the tables know, and words that are none of theirs, in every sequence of up to
// three: each is parsed to a command, which the same words in the parser's own order give
// again, or to one reason, a line as every line of the console is.
TEST(CommandLine, ParsesEverySequenceOfUpToThreeWordsOfItsTablesToACommandOrOneLine) {
  const CommandTable& table = commandTable();
  // Hand-picked words beside those of the tables: a description, pins of two families, a duration,
  // a location, an empty word and several that begin with a dash.
  Words vocabulary{"B", "CBUS0=low", "ACBUS5=high", "100ms", "0x0213", "", "-", "--", "-rig"};
  // The number of sequences grows with the cube of this list: 40 words would make 40 + 1600 +
  // 64000 = 65640 of them, so each new row in the tables lengthens the test.
  for (const Subcommand& row : table.subcommands) vocabulary.emplace_back(row.name);
  for (const StandaloneWord& row : table.standaloneWords) vocabulary.emplace_back(row.word);
  for (const OptionRow* row : table.options) vocabulary.emplace_back(row->name);
  std::size_t parsed = 0;
  std::size_t refused = 0;
  Words words;
  // Each sequence of `length` words, as the digits of a number in base vocabulary.size().
  for (std::size_t length = 1; length <= 3; ++length) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < length; ++i) count *= vocabulary.size();
    for (std::size_t n = 0; n < count; ++n) {
      words.clear();
      // Takes the lowest digit first. With 40 words and length 2, n = 83 gives word 3 (83 % 40),
      // then word 2 (83 / 40). It counts to length and does not stop when rest reaches 0, because
      // a 0 digit is a word too: n = 3 gives word 3, then word 0.
      for (std::size_t i = 0, rest = n; i < length; ++i, rest /= vocabulary.size()) {
        words.push_back(vocabulary[rest % vocabulary.size()]);
      }
      const ParsedCommandLine result = parse(words);
      if (result.command) {
        ++parsed;
        // A result must be one thing or the other: a command with no reason, or, in the else
        // branch, a reason and no command. ASSERT stops at the first sequence that breaks this,
        // which avoids thousands of similar failures.
        ASSERT_EQ(result.usageError, "") << testing::PrintToString(words);
        // Sequences that inOrder() leaves unchanged are simply parsed twice and must give the same
        // command both times.
        const ParsedCommandLine again = parse(inOrder(words));
        ASSERT_TRUE(again.command) << testing::PrintToString(inOrder(words));
        ASSERT_EQ(everything(*again.command), everything(*result.command))
            << testing::PrintToString(words);
      } else {
        ++refused;
        ASSERT_NE(result.usageError, "") << testing::PrintToString(words);
        ASSERT_EQ(consoleLineFault("quorrel-cli: " + result.usageError), "")
            << testing::PrintToString(words);
      }
    }
  }
  // Keeps the loop from passing without testing much: a parser that refused everything would never
  // reach the comparison of the two orders, and one that accepted everything would never have a
  // reason checked.
  EXPECT_GT(parsed, 1000U);
  EXPECT_GT(refused, 1000U);
}

}  // namespace
