/*
 * Turns the plain words of a command into typed values left in `Operands`, returning an empty
 * string on success and otherwise the reason to show the user. Sequences of writes and wait levels
 * both go word by word through parsePinWord, which splits off the state and leaves the name to
 * parsePinName. The pin family found in one word is carried to the next, so one command line
 * cannot mix the two. Reading stops at the first bad word, and what was stored by then may be
 * incomplete, so a caller must check the reason before using the operands.
 */
#include "cli/framework/word_readers.h"

#include "device/duration.h"
#include "device/word_text.h"

namespace {

// Plain comparison is defined for every char value, while std::isdigit is not for the negative
// ones that 8-bit text can hold.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// set's words after the device: groups of pin settings, one write each, with a DURATION
// between two groups. A sequence starts with pin settings, so that no pin is let go before the
// user meant it to be.
std::string timedWrites(const Words& words, Operands& operands, bool pinsRequired) {
  if (pinsRequired && words.empty()) {
    return "set needs a pin setting, such as CBUS0=low";
  }
  // Filled in place through the reference. It starts with one write, due at once, so back() is
  // valid from the first word on.
  std::vector<TimedWrite>& writes = operands.hold(std::vector<TimedWrite>(1));
  std::array<bool, CBUS_PIN_COUNT> named{};
  const std::string* lastDuration = nullptr;
  for (const std::string& word : words) {
    // The first character alone decides: "10x" is refused as a bad DURATION, not as a bad pin
    // word.
    if (!word.empty() && isDigit(word[0])) {
      const std::optional<std::uint32_t> milliseconds = parseDuration(word);
      if (!milliseconds) return notADuration(word);
      if (lastDuration) {
        return "two waits in a row, " + quoted(*lastDuration) + " and " + quoted(word) +
               "; a DURATION stands between two groups of pin settings";
      }
      if (writes.size() == 1 && named == std::array<bool, CBUS_PIN_COUNT>{}) {
        return "the wait " + quoted(word) +
               " comes before any pin setting; a sequence starts with pin settings";
      }
      // Each wait opens the next write: "CBUS0=low 100ms CBUS0=high" gives two, with afterMs 0 and
      // 100. Clearing `named` lets the second group name CBUS0 again, while operands.family stays,
      // so the family must match across groups.
      writes.push_back({*milliseconds, PinSettings{}, {}});
      named = {};
      lastDuration = &word;
      continue;
    }
    lastDuration = nullptr;
    int pin = 0;
    PinSetting setting;
    std::string error = parsePinWord(word, SET_PIN_WORDS, named, setting, pin, operands.family);
    if (!error.empty()) return error;
    writes.back().settings.pins[pin] = setting;
    writes.back().named[pin] = true;
  }
  // A trailing wait has already added a write that names no pin; accepting it would end the
  // sequence with that write.
  if (lastDuration) {
    return "nothing follows the wait " + quoted(*lastDuration) +
           "; a DURATION stands between two groups of pin settings";
  }
  return "";
}

}  // namespace

// The hint completes a sentence that parsePinWord begins with the quoted word, so it starts with a
// verb.
const PinGrammar SET_PIN_WORDS{
    true,
    "is not a pin setting or a DURATION; write CBUSn=high, CBUSn=low, CBUSn=in or a wait "
    "such as 100ms"};
const PinGrammar WAIT_PIN_WORDS{false, "is not a pin level; write CBUSn=high or CBUSn=low"};

// `named` and `family` change only once the name is known to be a pin of the right family; a
// negative `pin` must not get as far as indexing `named`.
std::string parsePinName(const std::string& name, const std::string& word,
                         std::array<bool, CBUS_PIN_COUNT>& named, int& pin,
                         std::optional<PinFamily>& family) {
  const std::string lower = lowerCase(name);
  PinFamily namedAs = PinFamily::CBUS;
  pin = pinOfName(lower, namedAs);
  if (pin < 0) {
    return quoted(word) + (lower.rfind("acbus", 0) == 0
                               ? ": the pins of an FT232H are " + pinList(PinFamily::ACBUS)
                               : ": the pins are " + pinList(PinFamily::CBUS));
  }
  if (family && *family != namedAs) {
    return quoted(word) + ": no board has both CBUS and ACBUS pins; name one board's pins";
  }
  family = namedAs;
  if (named[pin]) return std::string(pinName(namedAs, pin)) + " is named twice";
  named[pin] = true;
  return "";
}

std::string parsePinNames(const Subcommand& row, const Words& words, const char* example,
                          std::array<bool, CBUS_PIN_COUNT>& named,
                          std::optional<PinFamily>& family) {
  for (const std::string& word : words) {
    if (word.find('=') != std::string::npos) {
      return quoted(word) + ": " + row.name + " names pins only, such as " + example;
    }
    int pin = 0;
    std::string error = parsePinName(word, word, named, pin, family);
    if (!error.empty()) return error;
  }
  return "";
}

// Splits at the first '=', so "CBUS0=low=x" has the state "low=x" and is refused. The pin is
// marked in `named` before its state is checked, so a caller must not carry on with the same
// `named` after an error.
std::string parsePinWord(const std::string& word, const PinGrammar& grammar,
                         std::array<bool, CBUS_PIN_COUNT>& named, PinSetting& setting, int& pin,
                         std::optional<PinFamily>& family) {
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos) return quoted(word) + " " + grammar.hint;
  std::string error = parsePinName(word.substr(0, equals), word, named, pin, family);
  if (!error.empty()) return error;
  const std::string state = lowerCase(word.substr(equals + 1));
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

std::string readLevels(const Subcommand&, const Words& words, const GivenOptions&,
                       Operands& operands) {
  PinCondition& condition = operands.hold(PinCondition{});
  for (const std::string& word : words) {
    int pin = 0;
    PinSetting setting;
    std::string error =
        parsePinWord(word, WAIT_PIN_WORDS, condition.named, setting, pin, operands.family);
    if (!error.empty()) return error;
    condition.levels.high[pin] = setting.high;
  }
  // Without this check, a condition naming no pin would be met by whatever levels are read.
  if (words.empty()) return "wait needs a pin and the level to wait for, such as CBUS2=high";
  return "";
}

std::string readTimedWrites(const Subcommand&, const Words& words, const GivenOptions&,
                            Operands& operands) {
  return timedWrites(words, operands, false);
}

std::string readPinChanges(const Subcommand&, const Words& words, const GivenOptions&,
                           Operands& operands) {
  return timedWrites(words, operands, true);
}

std::string readOneDuration(const Subcommand& row, const Words& words, const GivenOptions&,
                            Operands& operands) {
  const std::string name = row.name;
  // The count comes first because words[0] exists only when there is a word; the Pause is stored
  // only after the DURATION parses.
  if (words.size() != 1) return name + " needs one DURATION, such as 100ms";
  const std::optional<std::uint32_t> milliseconds = parseDuration(words[0]);
  if (!milliseconds) return notADuration(words[0]);
  operands.hold(Pause{*milliseconds});
  return "";
}
