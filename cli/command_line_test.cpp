/*
 * Runs the parser over tables of argument words, one for command lines it accepts and one for
 * those it refuses. Accepted pin settings are compared through the mask encoder, so a case covers
 * both the parsing and the byte that would be written. Refusals are compared by their whole text,
 * which pins down the wording and also which reason wins when several could apply.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "pins/bit_mode_byte.h"

namespace {

using Words = std::vector<std::string>;

// The upper four bits of the mask are the directions and the lower four the levels, with CBUS0
// lowest in each. CBUS1=high sets bits 5 and 1, giving 0x22; adding CBUS3=low sets only direction
// bit 7, giving 0xA2.
TEST(CommandLine, GivesTheCommandTheDeviceAndEveryPin) {
  const struct {
    Words words;
    const char* subcommand;
    const char* description;
    std::uint8_t mask;  // the settings, as the write would send them
  } cases[] = {
      {{"list"}, "list", "", 0x00},
      {{"LIST"}, "list", "", 0x00},
      {{"read", "Relay board"}, "read", "Relay board", 0x00},
      {{"set", "Relay board"}, "set", "Relay board", 0x00},
      {{"set", "B", "CBUS1=high"}, "set", "B", 0x22},
      {{"set", "B", "cbus1=HIGH", "Cbus3=Low"}, "set", "B", 0xA2},
      {{"set", "B", "CBUS0=high", "CBUS1=high", "CBUS2=high", "CBUS3=high"}, "set", "B", 0xFF},
      {{"set", "B", "CBUS0=low", "CBUS1=low", "CBUS2=low", "CBUS3=low"}, "set", "B", 0xF0},
      {{"set", "B", "CBUS0=in", "CBUS2=high"}, "set", "B", 0x44},
      {{"set", "  spaced  ", "CBUS3=in"}, "set", "  spaced  ", 0x00},
      {{"read", "Caf\xE9 board"}, "read", "Caf\xE9 board", 0x00},
      {{"read", "CBUS1=high"}, "read", "CBUS1=high", 0x00},
      {{"check", "B", "--drive-pins"}, "check", "B", 0x00},
      {{"check", "--drive-pins", "B"}, "check", "B", 0x00},
  };
  for (const auto& c : cases) {
    // Names the words of the failing case, since every case shares the same checks.
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ParsedCommandLine parsed = parseCommandLine(c.words);
    // Asserted, not just expected, because the lines below dereference the command; a failure
    // prints the parser's reason.
    ASSERT_TRUE(parsed.command) << parsed.usageError;
    EXPECT_EQ(parsed.command->kind, CliCommand::Kind::RUN);
    EXPECT_STREQ(parsed.command->subcommand->name, c.subcommand);
    // Spaces and the byte 0xE9 must survive unchanged, and read takes CBUS1=high as a description
    // because it has no pin words.
    EXPECT_EQ(parsed.command->description, c.description);
    // Commands without pin words must give 0x00, every pin an input.
    EXPECT_EQ(encodePinMask(parsed.command->settings), c.mask);
  }
}

TEST(CommandLine, KnowsHelpAndVersionOnTheirOwn) {
  EXPECT_EQ(parseCommandLine({"--help"}).command->kind, CliCommand::Kind::HELP);
  EXPECT_EQ(parseCommandLine({"--version"}).command->kind, CliCommand::Kind::VERSION);
}

// Several cases fix the order of the checks: check with only --drive-pins lacks a description
// because the option is taken out first, and --verbose before list is judged by its first word
// alone.
TEST(CommandLine, SaysInOneLineWhyAnUnusableCommandLineIsRefused) {
  const struct {
    Words words;
    const char* reason;
  } cases[] = {
      {{}, "no command given"},
      {{"blink", "B"}, "unknown command 'blink'"},
      {{"-v"}, "unknown option '-v'"},
      {{"--verbose", "list"}, "unknown option '--verbose'"},
      {{"--help", "set"}, "unexpected argument 'set'"},
      {{"--version", "x"}, "unexpected argument 'x'"},
      {{"list", "B"}, "unexpected argument 'B'"},
      {{"read"}, "read needs the DESCRIPTION of a device"},
      {{"set"}, "set needs the DESCRIPTION of a device"},
      {{"set", ""}, "the DESCRIPTION is empty"},
      {{"read", ""}, "the DESCRIPTION is empty"},
      {{"read", "B", "CBUS1=high"}, "unexpected argument 'CBUS1=high'"},
      {{"set", "B", "CBUS4=high"}, "'CBUS4=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS=low"}, "'CBUS=low': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS01=low"}, "'CBUS01=low': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS1=on"}, "'CBUS1=on': the state must be high, low or in"},
      {{"set", "B", "CBUS1="}, "'CBUS1=': the state must be high, low or in"},
      {{"set", "B", "CBUS1=high", "cbus1=low"}, "CBUS1 is named twice"},
      {{"set", "B", "high"},
       "'high' is not a pin setting; write CBUSn=high, CBUSn=low or CBUSn=in"},
      {{"set", "B", "--force"}, "unknown option '--force'"},
      {{"check", "B"},
       "check drives every pin high and low in turn; add --drive-pins to confirm that nothing "
       "connected to the pins can be harmed"},
      {{"check", "--drive-pins"}, "check needs the DESCRIPTION of a device"},
      {{"check", "B", "--drive-pins", "C"}, "unexpected argument 'C'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ParsedCommandLine parsed = parseCommandLine(c.words);
    // An expectation is enough here, since the reason can be compared whether or not a command was
    // given.
    EXPECT_FALSE(parsed.command);
    EXPECT_EQ(parsed.usageError, c.reason);
  }
}

}  // namespace
