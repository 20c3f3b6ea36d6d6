// The readers of the plain words that several commands share, each with the value it makes: a
// sequence of pin settings and waits (set, and a session's set), the levels to wait for (wait,
// and watch's --until), one DURATION (a session's sleep); and the pin words they are made of. A
// row names the reader its words take; a command with words of another shape has its reader in
// its own files, from the same pin words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/framework/command_rows.h"
#include "cli/framework/word_rules.h"
#include "pins/pin_levels.h"
#include "pins/pin_names.h"
#include "pins/pin_settings.h"

// One write of `set`: made `afterMs` after the write before it returned (the first at once).
// Every pin the group does not name is an input in `settings`; a session changes only the pins
// `named`.
struct TimedWrite {
  std::uint32_t afterMs = 0;
  PinSettings settings{};
  std::array<bool, CBUS_PIN_COUNT> named{};
};

// What `wait` waits for: every pin named reading the level given.
struct PinCondition {
  std::array<bool, CBUS_PIN_COUNT> named{};
  PinLevels levels;

  // Whether every pin named reads its level.
  bool metBy(const PinLevels& read) const {
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (named[n] && read.high[n] != levels.high[n]) return false;
    }
    return true;
  }
};

// A session's sleep.
struct Pause {
  std::uint32_t milliseconds = 0;
};

// What the pin words of one subcommand may say, and how it tells a word that is none.
struct PinGrammar {
  bool inputs;       // CBUSn=in
  const char* hint;  // what to write instead of a word that is no pin word
};
extern const PinGrammar SET_PIN_WORDS;
extern const PinGrammar WAIT_PIN_WORDS;

// A pin's name, CBUSn or an FT232H's ACBUSn, without regard to case, in `word` as the user wrote
// it: the pin, noted in `named`, and in `family` how it was named; gives the reason when the name
// is none, names a pin `named` has already, or names pins of the other family than `family` has.
std::string parsePinName(const std::string& name, const std::string& word,
                         std::array<bool, CBUS_PIN_COUNT>& named, int& pin,
                         std::optional<PinFamily>& family);
// Pin names without a state, each as parsePinName takes it, into `named`; gives the reason when a
// word holds a state ("'CBUS0=low': ROW names pins only, such as EXAMPLE") or names no pin.
std::string parsePinNames(const Subcommand& row, const Words& words, const char* example,
                          std::array<bool, CBUS_PIN_COUNT>& named,
                          std::optional<PinFamily>& family);
// CBUSn=STATE (or ACBUSn=STATE): the pin, as parsePinName gives it, and its state; gives the
// reason when the word is not one.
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
