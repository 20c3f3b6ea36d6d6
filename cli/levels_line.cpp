/*
 * Builds the line pin by pin in number order, with single spaces only between the words.
 */
#include "cli/levels_line.h"

std::string pinWord(int pin, bool high) {
  return "CBUS" + std::to_string(pin) + (high ? "=high" : "=low");
}

std::string levelsLine(const PinLevels& levels) {
  std::string line;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (n) line += ' ';
    line += pinWord(n, levels.high[n]);
  }
  return line;
}
