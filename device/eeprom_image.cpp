/*
 * Works in both directions on the 64 words: judgeEeprom draws a verdict from an image, and
 * eepromImage builds an image that earns the VALID verdict. The two share eepromChecksum and must
 * agree that pin n sits at bit 4 * n of the functions word. cbusFunctionName only puts a code into
 * words.
 */
#include "device/eeprom_image.h"

#include <algorithm>

namespace {

constexpr std::uint16_t BLANK_WORD = 0xFFFF;

constexpr const char* FUNCTION_NAMES[] = {
    "txden", "pwren", "rxled", "txled", "txrxled",    "sleep",      "clk48",
    "clk24", "clk12", "clk6",  "io",    "bitbang-wr", "bitbang-rd",
};

}  // namespace

std::uint16_t eepromChecksum(const EepromWords& words) {
  std::uint16_t value = 0xAAAA;
  for (std::size_t i = 0; i + 1 < EEPROM_WORD_COUNT; ++i) {
    value = static_cast<std::uint16_t>(value ^ words[i]);
    // The shift is done in int, so the cast drops bit 16 while value >> 15 brings it back as bit
    // 0: 0xD555 becomes 0xAAAB.
    value = static_cast<std::uint16_t>(value << 1 | value >> 15);
  }
  return value;
}

EepromVerdict judgeEeprom(const EepromWords& words) {
  EepromVerdict verdict;
  // Must come before the checksum test: 63 words of 0xFFFF sum to 0xAAAA, not 0xFFFF, so a blank
  // image would be judged CHECKSUM_WRONG.
  if (std::all_of(words.begin(), words.end(), [](std::uint16_t w) { return w == BLANK_WORD; })) {
    verdict.kind = EepromVerdict::Kind::BLANK;
    return verdict;
  }
  if (eepromChecksum(words) != words[EEPROM_WORD_COUNT - 1]) {
    verdict.kind = EepromVerdict::Kind::CHECKSUM_WRONG;
    return verdict;
  }
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    verdict.functions[n] = static_cast<std::uint8_t>(words[CBUS_FUNCTIONS_WORD] >> (4 * n) & 0x0F);
  }
  return verdict;
}

std::string cbusFunctionName(std::uint8_t code) {
  if (code < std::size(FUNCTION_NAMES)) return FUNCTION_NAMES[code];
  return "code-" + std::to_string(code);
}

EepromWords eepromImage(const CbusFunctions& functions) {
  // The other words mean nothing to quorrel: a few that are not blank, the rest zero.
  EepromWords words{0x4000, 0x1234, 0x5678, 0x0600, 0x2DA0, 0x0008};
  std::uint16_t cbus = 0;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    cbus = static_cast<std::uint16_t>(cbus | (functions[n] & 0x0F) << (4 * n));
  }
  words[CBUS_FUNCTIONS_WORD] = cbus;
  // Comes last, since the sum covers the functions word stored just above.
  words[EEPROM_WORD_COUNT - 1] = eepromChecksum(words);
  return words;
}
