// The FT232R's internal EEPROM as the console companion judges it, from its 64 words as read:
// blank, a checksum that does not hold (then nothing in it can be trusted), or the function each
// CBUS pin is set to. quorrel only ever reads the EEPROM. Pure; no driver call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pins/pin_settings.h"

constexpr std::size_t EEPROM_WORD_COUNT = 64;
using EepromWords = std::array<std::uint16_t, EEPROM_WORD_COUNT>;

// The word that holds the four CBUS functions, four bits each, CBUS0 in the lowest.
constexpr std::size_t CBUS_FUNCTIONS_WORD = 10;
// The function that makes a pin one that CBUS bit-bang drives.
constexpr std::uint8_t CBUS_IO_FUNCTION = 10;

using CbusFunctions = std::array<std::uint8_t, CBUS_PIN_COUNT>;

struct EepromVerdict {
  enum class Kind { VALID, BLANK, CHECKSUM_WRONG };
  Kind kind = Kind::VALID;
  CbusFunctions functions{};  // for VALID
};

// Over words 0 to 62: from 0xAAAA, each word XORed in, then the value rotated left by one bit.
// A valid image has it in word 63.
std::uint16_t eepromChecksum(const EepromWords& words);

EepromVerdict judgeEeprom(const EepromWords& words);

// "io", "txled", ..., "code-13" for a code with no name.
std::string cbusFunctionName(std::uint8_t code);

// A valid image with the four functions given, for the simulator and the tests.
EepromWords eepromImage(const CbusFunctions& functions);
