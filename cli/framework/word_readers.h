// The readers of a subcommand's plain words, one for each shape they may take: a sequence of pin
// settings and waits (set), the pins a session's set changes, the levels to wait for (wait), one
// DURATION (a session's sleep). A row names the one its words take; a new shape of words is a
// new reader beside these, from the same pin word.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/framework/command_rows.h"
#include "cli/framework/word_rules.h"

// What the pin words of one subcommand may say, and how it tells a word that is none.
struct PinGrammar {
  bool inputs;       // CBUSn=in
  const char* hint;  // what to write instead of a word that is no pin word
};
extern const PinGrammar SET_PIN_WORDS;
extern const PinGrammar WAIT_PIN_WORDS;

// CBUSn=STATE, or an FT232H's ACBUSn=STATE, without regard to case: the pin, noted in `named`,
// its state, and in `family` how it was named; gives the reason when the word is not one, names
// a pin `named` has already, or names pins of the other family than `family` has.
std::string parsePinWord(const std::string& word, const PinGrammar& grammar,
                         std::array<bool, CBUS_PIN_COUNT>& named, PinSetting& setting, int& pin,
                         std::optional<PinFamily>& family);

// set's words: groups of pin settings, one write each, with a DURATION between two groups; none
// is one write making every pin an input.
std::string readTimedWrites(const Subcommand& row, const Words& words, const GivenOptions& options,
                            Operands& operands);
// A session's set: as set's, with at least one pin named.
std::string readPinChanges(const Subcommand& row, const Words& words, const GivenOptions& options,
                           Operands& operands);
// wait's words: CBUSn=high|low, at least one.
std::string readLevels(const Subcommand& row, const Words& words, const GivenOptions& options,
                       Operands& operands);
// One DURATION.
std::string readOneDuration(const Subcommand& row, const Words& words, const GivenOptions& options,
                            Operands& operands);
