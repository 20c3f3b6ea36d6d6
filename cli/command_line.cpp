/*
 * Checks the words from left to right and stops at the first reason they cannot be used. The first
 * word is tried as a standalone option, then as a subcommand, whose kind of arguments decides how
 * the remaining words are read. The helpers fill the command in place and return an empty string
 * for success or the reason for refusal. A refused command is dropped whole, so settings filled in
 * halfway never reach the caller.
 */
#include "cli/command_line.h"

#include <cctype>

#include "cli/subcommands.h"

namespace {

using Arguments = Subcommand::Arguments;
using Words = std::vector<std::string>;

std::string lowerCase(std::string word) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which a byte such
  // as 0xE9 becomes where char is signed.
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

// CBUSn=STATE into the settings; gives the reason when the word is not one.
std::string parsePinWord(const std::string& word, bool (&named)[CBUS_PIN_COUNT],
                         PinSettings& settings) {
  const std::size_t equals = word.find('=');
  // Tested before the missing equals sign, so --force is called an unknown option and not a bad
  // pin setting.
  if (word.rfind("--", 0) == 0) return "unknown option " + quoted(word);
  if (equals == std::string::npos) {
    return quoted(word) + " is not a pin setting; write CBUSn=high, CBUSn=low or CBUSn=in";
  }
  const std::string pin = lowerCase(word.substr(0, equals));
  const std::string state = lowerCase(word.substr(equals + 1));
  // The length is tested first, which makes reading the fifth character valid and refuses both
  // CBUS and CBUS01.
  if (pin.size() != 5 || pin.compare(0, 4, "cbus") != 0 || pin[4] < '0' || pin[4] > '3') {
    return quoted(word) + ": the pins are CBUS0, CBUS1, CBUS2 and CBUS3";
  }
  const int n = pin[4] - '0';
  // Refused even when both words ask for the same state, and before the second state is looked at.
  if (named[n]) return "CBUS" + std::to_string(n) + " is named twice";
  named[n] = true;
  if (state == "high" || state == "low") {
    // The first flag makes the pin an output, the second is its level.
    settings.pins[n] = {true, state == "high"};
  } else if (state == "in") {
    settings.pins[n] = {false, true};
  } else {
    return quoted(word) + ": the state must be high, low or in";
  }
  return "";
}

// A description, then whatever the subcommand takes after it.
std::string parseArguments(const Subcommand& subcommand, Words words, CliCommand& command) {
  const std::string name = subcommand.name;
  if (subcommand.arguments == Arguments::NONE) {
    return words.empty() ? "" : "unexpected argument " + quoted(words[0]);
  }
  bool confirmed = false;
  if (subcommand.arguments == Arguments::DESCRIPTION_AND_CONFIRMATION) {
    // The confirmation may stand before or after the description. Only the first one is taken out,
    // and the loop must end there because erasing invalidates the iterator; a second one stays and
    // is read as an ordinary word.
    for (auto it = words.begin(); it != words.end(); ++it) {
      if (*it != DRIVE_PINS_OPTION) continue;
      words.erase(it);
      confirmed = true;
      break;
    }
  }
  if (words.empty()) return name + " needs the DESCRIPTION of a device";
  if (words[0].empty()) return "the DESCRIPTION is empty";
  command.description = words[0];
  words.erase(words.begin());

  if (subcommand.arguments == Arguments::DESCRIPTION_AND_PINS) {
    bool named[CBUS_PIN_COUNT] = {};
    for (const std::string& word : words) {
      std::string error = parsePinWord(word, named, command.settings);
      if (!error.empty()) return error;
    }
    return "";
  }
  if (!words.empty()) return "unexpected argument " + quoted(words[0]);
  // Asked for last, so a missing description or a surplus word is reported first.
  if (subcommand.arguments == Arguments::DESCRIPTION_AND_CONFIRMATION && !confirmed) {
    return "check drives every pin high and low in turn; add --drive-pins to confirm that "
           "nothing connected to the pins can be harmed";
  }
  return "";
}

ParsedCommandLine usageError(std::string reason) {
  return {std::nullopt, std::move(reason)};
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& words) {
  if (words.empty()) return usageError("no command given");
  CliCommand command;
  if (const CliOption* option = findOption(lowerCase(words[0]))) {
    if (words.size() > 1) return usageError("unexpected argument " + quoted(words[1]));
    command.kind = option->kind;
    return {command, ""};
  }
  // Known options were handled above, so a leading dash here means an unknown one.
  if (words[0].rfind('-', 0) == 0) return usageError("unknown option " + quoted(words[0]));
  const Subcommand* subcommand = findSubcommand(lowerCase(words[0]));
  if (!subcommand) return usageError("unknown command " + quoted(words[0]));
  command.subcommand = subcommand;
  std::string error = parseArguments(*subcommand, Words(words.begin() + 1, words.end()), command);
  if (!error.empty()) return usageError(std::move(error));
  return {command, ""};
}
