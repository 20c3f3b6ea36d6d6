// Pins and levels as the console prints them and its command line names them.
#pragma once

#include <string>

#include "pins/pin_levels.h"

// "CBUS2=high"
std::string pinWord(int pin, bool high);

// "CBUS0=high CBUS1=low CBUS2=high CBUS3=low"
std::string levelsLine(const PinLevels& levels);

// One word for each pin, as "CBUS0=WORD CBUS1=WORD ...": `word(n)` gives pin n's.
template <class Word>
std::string pinsLine(Word word) {
  std::string line;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (n) line += ' ';
    line += "CBUS" + std::to_string(n) + "=" + word(n);
  }
  return line;
}
